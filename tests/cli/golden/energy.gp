# A picture of a korvel run: energy against target thickness, from fractions.csv.
# Redraw in this folder: gnuplot energy.gp (png), or gnuplot -e "format='svg'" energy.gp (png, svg or pdf).
if (!exists("format")) format = 'png'
if (format ne 'png' && format ne 'svg' && format ne 'pdf') { exit error 'format: png, svg or pdf' }
if (format eq 'png') { set terminal pngcairo size 1000,700 enhanced font 'Sans,12' }
if (format eq 'svg') { set terminal svg size 1000,700 enhanced font 'Sans,12' background '#ffffff' }
if (format eq 'pdf') { set terminal pdfcairo size 7.0in,4.9in enhanced font 'Sans,12' }
if (!exists("outfile")) outfile = 'energy.'.format
set output outfile
set encoding utf8
set datafile separator comma
set grid xtics mxtics ytics lt 1 lc rgb '#d0d0d0' lw 1, lt 1 lc rgb '#ececec' lw 1
set key outside right top vertical Left reverse samplen 2
set title 'Ar^{10+} at 10 MeV/u through C, 3 mg/cm^2: energy'
set xlabel 'target thickness (µg/cm^2)'
set xrange [0:3000]
set ylabel 'energy (MeV/u)'
unset key
plot 'fractions.csv' using 'thickness_ug_cm2':'energy_MeV_u' with lines lc rgb '#1f77b4' lw 2 title 'energy'
