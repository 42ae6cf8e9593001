#!/bin/sh
mv -- 'It'\''s My Song.Tex' 'It'\''s My Song.Tem'
mv -- '@dir@/It'\''s My Song.Teo' '@dir@/It'\''s My Song.Tex'
