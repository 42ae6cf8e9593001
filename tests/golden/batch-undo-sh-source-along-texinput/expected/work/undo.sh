#!/bin/sh
mv -- 'song.tex' 'song.tem'
mv -- '@dir@/texin/sub/song.teo' '@dir@/texin/sub/song.tex'
