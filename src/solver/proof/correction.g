# The correction c (update_bound.md, "c"): with P = |p1|, e1 = qh b - p1 =
# P r1 (|r1| <= 2^-53, exact) and ql b = P ry (|ql| <= 2^-53 |qh|), both
# forms of c are within 6 eps^2 P + 3 eta of w_exact = e1 + ql b, written as
# P k + d with |k| <= 6 * 2^-106 and |d| <= 3 * 2^-1075 (the form the row
# update takes, row_update.g). Roundings as x (1 + r) + d, |r| <= 2^-53,
# |d| <= 2^-1075.
#
# Fused: c = RN(e1 + ql b). Unfused: c = RN(RN(ql b) + e1).

e1 = P * r1;
Y = P * ry;
cf = (e1 + Y) * (1 + rc) + dc;
Yd = Y * (1 + rq) + dq;
cu = (Yd + e1) * (1 + rc) + dc;
kf = (r1 + ry) * rc;
ku = ry * rq + (ry * (1 + rq) + r1) * rc;

{ P in [0, 0x1p901] /\ |r1| <= 0x1p-53 /\ |ry| <= 0x1.0000000000001p-53 /\
  |rc| <= 0x1p-53 /\ |dc| <= 0x1p-1075 /\ |rq| <= 0x1p-53 /\ |dq| <= 0x1p-1075
  -> |kf| <= 0x6p-106 /\ cf - (e1 + Y) - P * kf in [-0x3p-1075, 0x3p-1075] /\
     |ku| <= 0x6p-106 /\ cu - (e1 + Y) - P * ku in [-0x3p-1075, 0x3p-1075] }

cf - (e1 + Y) - P * kf -> dc;
cu - (e1 + Y) - P * ku -> dq * (1 + rc) + dc;
