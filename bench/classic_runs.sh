# The four classic runs that the timing and instruction-count scripts measure, sourced by them:
#   kr      the shipped default, Kr26+ on C at 20 MeV/u to 5 mg/cm² (no energy loss)
#   xe      Xe26+ on C at 50 MeV/u to 3 mg/cm², energy loss through (40, 39) and (60, 28)
#   u       U64+ on C at 20 MeV/u to 20 mg/cm², energy loss through (15, 137) and (25, 117)
#   krfine  the shipped run with 1 µg/cm² maximum steps (no energy loss)
# (stopping-power points as E in MeV/u, S in MeV/(mg/cm²)).
classic_runs=(kr xe u krfine)

# The parameter file of a run: the five data lines, each followed by an empty line.
classic_parameters() {
  local line1=$1 line3=$2 line5=$3 line7=$4
  printf '%s\r\n\r\n' "$line1" "$line3" "$line5" "$line7" "  1 64"
}

# Writes FOLDER/RUN.dat (the parameter file) and FOLDER/RUN.in (the typed answers: none, every
# question "no", or "yes" to the energy loss with the stored points) of every run. Line 7 is
# 1X,G10.3 twice and 1X,G11.4 twice: minimum and maximum step, relative and absolute tolerance.
write_classic_runs() {
  local folder=$1
  classic_parameters "  26.  36.  84.   6.  12.01" "   20.000    2.000      5.00" \
    "   15.000   31.000   25.000   21.500  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/kr.dat"
  classic_parameters "  26.  54. 131.   6.  12.01" "   50.000    2.000      3.00" \
    "   40.000   39.000   60.000   28.000  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/xe.dat"
  classic_parameters "  64.  92. 238.   6.  12.01" "   20.000    2.000     20.00" \
    "   15.000  137.000   25.000  117.000  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/u.dat"
  classic_parameters "  26.  36.  84.   6.  12.01" "   20.000    2.000      5.00" \
    "   15.000   31.000   25.000   21.500  1" "   1.00       1.00       .1000E-03   .1000E-06" > "$folder/krfine.dat"
  printf '' > "$folder/kr.in"
  printf '\ny\n\n\n\n\n\n' > "$folder/xe.in"
  printf '\ny\n\n\n\n\n\n' > "$folder/u.in"
  printf '' > "$folder/krfine.in"
}
