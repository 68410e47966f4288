# A picture of a korvel run: charge-state fractions after the target against target thickness, from fractions.csv.
# Redraw in this folder: gnuplot fractions.gp (png), or gnuplot -e "format='svg'" fractions.gp (png, svg or pdf).
if (!exists("format")) format = 'png'
if (format ne 'png' && format ne 'svg' && format ne 'pdf') { exit error 'format: png, svg or pdf' }
if (format eq 'png') { set terminal pngcairo size 1000,700 enhanced font 'Sans,12' }
if (format eq 'svg') { set terminal svg size 1000,700 enhanced font 'Sans,12' background '#ffffff' }
if (format eq 'pdf') { set terminal pdfcairo size 7.0in,4.9in enhanced font 'Sans,12' }
if (!exists("outfile")) outfile = 'fractions.'.format
set output outfile
set encoding utf8
set datafile separator comma
set grid xtics mxtics ytics lt 1 lc rgb '#d0d0d0' lw 1, lt 1 lc rgb '#ececec' lw 1
set key outside right top vertical Left reverse samplen 2
set title 'Ar^{10+} at 10 MeV/u through C, 3 mg/cm^2: charge-state fractions after the target'
set xlabel 'target thickness (µg/cm^2)'
set logscale x
set format x '%g'
set xrange [0.25:3000]
set ylabel 'fraction (%)'
set yrange [0:*]
set arrow from 2300, graph 0 to 2300, graph 1 nohead back lc rgb 'black' dt 2 lw 1.5
plot 'fractions.csv' using 'thickness_ug_cm2':'q18' with lines lc rgb '#1f77b4' dt 1 lw 2 title 'Ar^{18+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q17' with lines lc rgb '#ff7f0e' dt 1 lw 2 title 'Ar^{17+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q16' with lines lc rgb '#2ca02c' dt 1 lw 2 title 'Ar^{16+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q15' with lines lc rgb '#d62728' dt 1 lw 2 title 'Ar^{15+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q14' with lines lc rgb '#9467bd' dt 1 lw 2 title 'Ar^{14+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q13' with lines lc rgb '#8c564b' dt 1 lw 2 title 'Ar^{13+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q12' with lines lc rgb '#e377c2' dt 1 lw 2 title 'Ar^{12+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q11' with lines lc rgb '#7f7f7f' dt 1 lw 2 title 'Ar^{11+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q10' with lines lc rgb '#bcbd22' dt 1 lw 2 title 'Ar^{10+}', \
     'fractions.csv' using 'thickness_ug_cm2':'q9' with lines lc rgb '#17becf' dt 1 lw 2 title 'Ar^{9+}', \
     keyentry with lines lc rgb 'black' dt 2 lw 1.5 title 'equilibrium, 2300 µg/cm^2'
