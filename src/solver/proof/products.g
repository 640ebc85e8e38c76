# The products of the row update (update_bound.md, "e1 is exact"): for qh a
# double and b in the domain, qh b lies on the doubles' grid 2^-1074 (so its
# rounding error qh b - p1 is a double, and the fused e1 is exact), p1 is
# normal (so |e1| <= 2^-53 |p1|), Veltkamp's split does not overflow (its
# operands are below 2^996), and every partial product of Dekker's form
# lies on the same grid. For the pivot column (b the
# pivot p, q the extended quotient, split as in split.g): ql p lies on the
# grid too, so its rounding error ge is a double. The quotient's remainder
# m - qd p is the first case with qh = qd.

@dbl = float<ieee_64, ne>;
@ext = float<x86_80, ne>;
VeltkampFactor = 134217729;

qh = dbl(qh_);
b = dbl(b_);
gq = dbl(VeltkampFactor * qh);
hq = dbl(gq - dbl(gq - qh));
lq = dbl(qh - hq);
gb = dbl(VeltkampFactor * b);
hb = dbl(gb - dbl(gb - b));
lb = dbl(b - hb);
p1 = dbl(qh * b);
q = ext(q_);
ql = q - dbl(q);

{ |qh| in [0x1p-500, 0x1p500] /\   # QuotientLimit
  |q| in [0x1p-500, 0x1p500] /\    # QuotientLimit
  |b| in [0x1p-400, 0x1p400]       # OperandLimit
  -> @FIX(qh * b, -1074) /\ |p1| >= 0x1p-1022 /\ |qh| <= 0x1p996 /\ |b| <= 0x1p996 /\
     @FIX(hq * hb, -1074) /\ @FIX(hq * lb, -1074) /\ @FIX(lq * hb, -1074) /\
     @FIX(lq * lb, -1074) /\ @FIX(ql * b, -1074) }
