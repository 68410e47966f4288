# A picture of a korvel run: K and L shells after the target (n = 1, 2 electrons; n = 3 not counted) against target thickness, from configurations.csv.
# Redraw in this folder: gnuplot configurations.gp (png), or gnuplot -e "format='svg'" configurations.gp (png, svg or pdf).
if (!exists("format")) format = 'png'
if (format ne 'png' && format ne 'svg' && format ne 'pdf') { exit error 'format: png, svg or pdf' }
if (format eq 'png') { set terminal pngcairo size 1000,700 enhanced font 'Sans,12' }
if (format eq 'svg') { set terminal svg size 1000,700 enhanced font 'Sans,12' background '#ffffff' }
if (format eq 'pdf') { set terminal pdfcairo size 7.0in,4.9in enhanced font 'Sans,12' }
if (!exists("outfile")) outfile = 'configurations.'.format
set output outfile
set encoding utf8
set datafile separator comma
set grid xtics mxtics ytics lt 1 lc rgb '#d0d0d0' lw 1, lt 1 lc rgb '#ececec' lw 1
set key outside right top vertical Left reverse samplen 2
set title 'Ar^{10+} at 10 MeV/u through C, 3 mg/cm^2: K and L shells after the target (n = 1, 2 electrons; n = 3 not counted)'
set xlabel 'target thickness (µg/cm^2)'
set logscale x
set format x '%g'
set xrange [0.25:3000]
set ylabel 'fraction (%)'
set yrange [0:*]
plot 'configurations.csv' using 'thickness_ug_cm2':'bare' with lines lc rgb '#1f77b4' dt 1 lw 2 title 'bare', \
     'configurations.csv' using 'thickness_ug_cm2':'1s' with lines lc rgb '#ff7f0e' dt 1 lw 2 title '1s', \
     'configurations.csv' using 'thickness_ug_cm2':'2s' with lines lc rgb '#2ca02c' dt 1 lw 2 title '2s', \
     'configurations.csv' using 'thickness_ug_cm2':'2p' with lines lc rgb '#d62728' dt 1 lw 2 title '2p', \
     'configurations.csv' using 'thickness_ug_cm2':'1s²' with lines lc rgb '#9467bd' dt 1 lw 2 title '1s²', \
     'configurations.csv' using 'thickness_ug_cm2':'1s2s' with lines lc rgb '#8c564b' dt 1 lw 2 title '1s2s', \
     'configurations.csv' using 'thickness_ug_cm2':'1s2p' with lines lc rgb '#e377c2' dt 1 lw 2 title '1s2p', \
     'configurations.csv' using 'thickness_ug_cm2':'1s²2s' with lines lc rgb '#7f7f7f' dt 1 lw 2 title '1s²2s', \
     'configurations.csv' using 'thickness_ug_cm2':'1s²2p' with lines lc rgb '#bcbd22' dt 1 lw 2 title '1s²2p', \
     'configurations.csv' using 'thickness_ug_cm2':'sum' with lines lc rgb 'black' dt 2 lw 1.5 title 'sum'
