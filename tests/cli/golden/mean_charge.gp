# A picture of a korvel run: mean charge against target thickness, from fractions.csv.
# Redraw in this folder: gnuplot mean_charge.gp (png), or gnuplot -e "format='svg'" mean_charge.gp (png, svg or pdf).
if (!exists("format")) format = 'png'
if (format ne 'png' && format ne 'svg' && format ne 'pdf') { exit error 'format: png, svg or pdf' }
if (format eq 'png') { set terminal pngcairo size 1000,700 enhanced font 'Sans,12' }
if (format eq 'svg') { set terminal svg size 1000,700 enhanced font 'Sans,12' background '#ffffff' }
if (format eq 'pdf') { set terminal pdfcairo size 7.0in,4.9in enhanced font 'Sans,12' }
if (!exists("outfile")) outfile = 'mean_charge.'.format
set output outfile
set encoding utf8
set datafile separator comma
set grid xtics mxtics ytics lt 1 lc rgb '#d0d0d0' lw 1, lt 1 lc rgb '#ececec' lw 1
set key outside right top vertical Left reverse samplen 2
set title 'Ar^{10+} at 10 MeV/u through C, 3 mg/cm^2: mean charge'
set bmargin 5
set label 'empirical equilibrium mean charges: Schiwietz-Grande 2001, solids 17.24; Baron 1993, carbon foils 17.26' at character 1, character 1 left front textcolor rgb '#606060' font ',10'
set xlabel 'target thickness (µg/cm^2)'
set logscale x
set format x '%g'
set xrange [0.25:3000]
set ylabel 'mean charge'
set arrow from 2300, graph 0 to 2300, graph 1 nohead back lc rgb 'black' dt 2 lw 1.5
set object 1 rect from graph 0, first 17.2394 to graph 1, first 17.2568 behind fc rgb '#606060' fs transparent solid 0.15 noborder
plot 'fractions.csv' using 'thickness_ug_cm2':(column('qmean_out') - column('width')):(column('qmean_out') + column('width')) with filledcurves fs transparent solid 0.25 noborder lc rgb '#1f77b4' title 'Qm out ± width', \
     'fractions.csv' using 'thickness_ug_cm2':'qmean_out' with lines lc rgb '#1f77b4' lw 2 title 'Qm out, after the target', \
     'fractions.csv' using 'thickness_ug_cm2':'qmean_in' with lines lc rgb '#d62728' dt 2 lw 2 title 'Qm in, inside the target', \
     17.7637 with lines lc rgb 'black' dt 3 lw 1.5 title 'equilibrium Qm out = 17.76', \
     keyentry with lines lc rgb 'black' dt 2 lw 1.5 title 'equilibrium, 2300 µg/cm^2', \
     17.2394 with lines lc rgb '#606060' dt 4 lw 1.5 title 'empirical equilibrium, 17.24 to 17.26', \
     17.2568 with lines lc rgb '#606060' dt 4 lw 1.5 notitle
