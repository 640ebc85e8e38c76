# The row update's interval (update_bound.md, "The steps"): for q = qh + ql
# and b in the domain, s1 + yl <= u <= s1 + yh, u the exact path's extended
# difference.
# The products are exact and normal where the step says so (products.g).
#
# Each double rounding is x (1 + r) + d with |r| <=
# 2^-53 and |d| <= 2^-1075 (d = 0 for a normal result), each extended one
# x (1 + r) with |r| <= 2^-64; P = |p1|, S = |s1|, D = max(P, floor) - P;
# e1 = qh b - p1 and z = a - p1 - s1 are exact; c is within 6 eps^2 P +
# 3 eta of e1 + ql b (correction.g). Each end's distance from u is written
# as S A + P B + D C + Z, and each of A, B and C is shown above a common
# slack m0, which times S + P + D >= floor covers Z. The ends' distance
# yh - yl is bounded below the same way: it is far above the 2 eta two
# roundings to zero would need.

IntervalFactor = 0x1.0000000004p-64;
m0 = 0x1p-104;

p1 = P * sp;
s1 = S * ss;
e1 = P * r1;
Y = P * ry;
X = p1 + e1;
z = S * rz;
a = p1 + s1 + z;
c = e1 + Y + P * kc + dc;
L = (z - c) * (1 + rL) + dL;
sigma = (P + D + S) * (1 + rs);
w = sigma * IntervalFactor * (1 + rw);
yh = (L + w) * (1 + rh) + dh;
yl = (L - w) * (1 + rl) + dl;
t = (X + Y) * (1 + rt);
u = (a - t) * (1 + r2);
T = P + D + S;

W = IntervalFactor * (1 + rs) * (1 + rw);
Ah = W + rh * (rz * (1 + rL) + W) + rL * rz - r2 * (ss + rz);
Bh = W + rh * (W - (r1 + ry + kc) * (1 + rL)) - rL * (r1 + ry + kc) - kc
     + rt * (sp + r1 + ry) + r2 * (r1 + ry + rt * (sp + r1 + ry));
Ch = W + rh * W;
Zh = rh * (dL - dc * (1 + rL)) + dh - rL * dc + dL - dc;
Al = W + r2 * (ss + rz) - rL * rz - rl * (rz * (1 + rL) - W);
Bl = W - rt * (sp + r1 + ry) - r2 * (r1 + ry + rt * (sp + r1 + ry)) + kc
     + rL * (r1 + ry + kc) + rl * ((r1 + ry + kc) * (1 + rL) + W);
Cl = W + rl * W;
Zl = dc + rL * dc - dL - rl * (dL - dc * (1 + rL)) - dl;
Aw = rz * (1 + rL) * (rh - rl) + W * (2 + rh + rl);
Bw = W * (2 + rh + rl) - (r1 + ry + kc) * (1 + rL) * (rh - rl);
Cw = W * (2 + rh + rl);
Zw = (dL - dc * (1 + rL)) * (rh - rl) + dh - dl;
m1 = 0x1p-65;

{ S in [0, 0x1p1025] /\ P in [0, 0x1p901] /\
  D in [0, 0x1p-900] /\ T >= 0x1p-900 /\   # ProductFloor
   sp in [-1, 1] /\ ss in [-1, 1] /\ |r1| <= 0x1p-53 /\ |ry| <= 0x1.0000000000001p-53 /\
   |rz| <= 0x1p-53 /\ |kc| <= 0x6p-106 /\ |dc| <= 0x3p-1075 /\ |rL| <= 0x1p-53 /\
   |dL| <= 0x1p-1075 /\ |rs| <= 0x1p-53 /\ |rw| <= 0x1p-53 /\ |rh| <= 0x1p-53 /\
   |dh| <= 0x1p-1075 /\ |rl| <= 0x1p-53 /\ |dl| <= 0x1p-1075 /\ |rt| <= 0x1p-64 /\
   |r2| <= 0x1p-64
   -> s1 + yh - u >= 0 /\ u - (s1 + yl) >= 0 /\ yh - yl >= 0x1p-966 }

s1 + yh - u -> S * (Ah - m0) + P * (Bh - m0) + D * (Ch - m0) + m0 * T + Zh;
u - (s1 + yl) -> S * (Al - m0) + P * (Bl - m0) + D * (Cl - m0) + m0 * T + Zl;
yh - yl -> S * (Aw - m1) + P * (Bw - m1) + D * (Cw - m1) + m1 * T + Zw;
