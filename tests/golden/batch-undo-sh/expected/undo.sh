#!/bin/sh
mv -- 'song.tex' 'song.tem'
mv -- '@dir@/song.teo' '@dir@/song.tex'
