# The pivot column's entry (update_bound.md, "The pivot column entry"), in
# units scaled so that m's 64-bit grid is G = 2^-63 (a scaling by a power of
# two: the domain keeps every term a normal double or zero, products.g).
#
# R = s - e1 - g - ge exactly, with the terms' sizes of the step: |R| <=
# G (1 + 2^-62), |e1| <= 2^11 G (half an ulp of p1 < 2^(e+1)), |g| <=
# 2^11 G (1 + 2^-50) (|ql| <= 2^-53 |qh|), |ge| <= 2^-53 |g|. The rounded
# sum ((s - e1) - g) - ge is within 2^-40 G of R; x = residue / G is
# rounded to the whole number k by Shift; where the code accepts, |x - k| <
# Clear, and then R / G is strictly within 1/2 of k: k is the integer
# nearest R / G, and k G the exact path's result.

@dbl = float<ieee_64, ne>;
Shift = 0x1.8p52;

e1 = dbl(e1_);
g = dbl(g_);
ge = dbl(ge_);
s = R + e1 + g + ge;
t1 = dbl(s - e1);
t2 = dbl(t1 - g);
residue = dbl(t2 - ge);
x = residue * 0x1p63;
k = dbl(dbl(x + Shift) - Shift);
d = dbl(x - k);

{ |R| <= 0x1.0000000000000004p-63 /\ |e1| <= 0x1p-52 /\ |g| <= 0x1.0000000000004p-52 /\
  |ge| <= 0x1.0000000000004p-105 /\
  |d| <= 0x1.fffffffp-2           # Clear: accepted where |x - k| < Clear
  -> |residue - R| <= 0x1p-103 /\ @FIX(k, 0) /\ |R * 0x1p63 - k| <= 0x1.ffffffffffffffp-2 }

s - e1 -> R + g + ge;
t1 - g -> (t1 - (s - e1)) + R + ge;
t2 - ge -> (t2 - (t1 - g)) + (t1 - (s - e1)) + R;
residue - R -> (residue - (t2 - ge)) + (t2 - (t1 - g)) + (t1 - (s - e1));
R * 0x1p63 - k -> (R - residue) * 0x1p63 + d - (d - (x - k));
