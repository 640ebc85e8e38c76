# The quotient (update_bound.md, "The quotient"), in qd's binade scaled to
# (1, 2) and p's to [1, 2) (scalings by powers of two: in the domain the
# remainder r and r RN(1/p) are normal or zero, products.g and the step), so
# that G = 2^-63. qd is not a power of two; r = m - qd p is exact, a double,
# and |r / p| <= 2^-53 (half an ulp of qd).
#
# y = RN(r RN(1/p)) and x = y / G: x is within 2^-41 of (r / p) / G; k = x
# rounded to a whole number by Shift; where the code accepts (|x - k| <
# Clear, |k| < QuotientLowLimit), (r / p) / G is strictly within 1/2 of k,
# so RN64(m / p) = qd + k G, and |k G| is below half an ulp of qd (2^-53),
# so qd is q rounded to a double and k G the exact rest.

@dbl = float<ieee_64, ne>;
Shift = 0x1.8p52;

p = dbl(p_);
r = dbl(r_);
inverse = dbl(1 / p);
y = dbl(r * inverse);
x = y * 0x1p63;
k = dbl(dbl(x + Shift) - Shift);
d = dbl(x - k);
j = (r / p) * 0x1p63;

{ p in [1, 0x1.fffffffffffffp0] /\ |r| in [0x1p-106, 0x1p-52] /\ |r / p| <= 0x1p-53 /\
  |d| <= 0x1.fffffffp-2 /\         # Clear: accepted where |x - k| < Clear
  |k| <= 0x1.ff8p9                 # QuotientLowLimit: accepted where |k| < 2^10
  -> |x - j| <= 0x1p-41 /\ @FIX(k, 0) /\ |j - k| <= 0x1.ffffffffffffffp-2 /\
     |k * 0x1p-63| <= 0x1.fffffffffffffp-54 }

j - k -> (j - x) + d - (d - (x - k)) { p <> 0 };
x - j -> ((y - r * inverse) + r * (inverse - 1 / p)) * 0x1p63 { p <> 0 };
