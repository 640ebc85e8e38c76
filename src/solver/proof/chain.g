# Back substitution's chain (update_bound.md, "Back substitution's chain"):
# each element is the row update with q a double, so qh = q, ql = 0 and c =
# e1 exactly (no correction's error); the interval s1 + yl <= u <= s1 + yh
# holds as in row_update.g, whose error model and decomposition this
# repeats with those terms gone. q is in the domain as a double
# (products.g covers its products).

IntervalFactor = 0x1.0000000004p-64;
m0 = 0x1p-104;

p1 = P * sp;
s1 = S * ss;
e1 = P * r1;
X = p1 + e1;
z = S * rz;
a = p1 + s1 + z;
L = (z - e1) * (1 + rL) + dL;
sigma = (P + D + S) * (1 + rs);
w = sigma * IntervalFactor * (1 + rw);
yh = (L + w) * (1 + rh) + dh;
yl = (L - w) * (1 + rl) + dl;
t = X * (1 + rt);
u = (a - t) * (1 + r2);
T = P + D + S;

W = IntervalFactor * (1 + rs) * (1 + rw);
Ah = W + rh * (rz * (1 + rL) + W) + rL * rz - r2 * (ss + rz);
Bh = W + rh * (W - r1 * (1 + rL)) - rL * r1
     + rt * (sp + r1) + r2 * (r1 + rt * (sp + r1));
Ch = W + rh * W;
Zh = rh * dL + dh + dL;
Al = W + r2 * (ss + rz) - rL * rz - rl * (rz * (1 + rL) - W);
Bl = W - rt * (sp + r1) - r2 * (r1 + rt * (sp + r1))
     + rL * r1 + rl * (r1 * (1 + rL) + W);
Cl = W + rl * W;
Zl = -dL - rl * dL - dl;

{ S in [0, 0x1p1025] /\ P in [0, 0x1p901] /\
  D in [0, 0x1p-900] /\ T >= 0x1p-900 /\   # ProductFloor
   sp in [-1, 1] /\ ss in [-1, 1] /\ |r1| <= 0x1p-53 /\
   |rz| <= 0x1p-53 /\ |rL| <= 0x1p-53 /\
   |dL| <= 0x1p-1075 /\ |rs| <= 0x1p-53 /\ |rw| <= 0x1p-53 /\ |rh| <= 0x1p-53 /\
   |dh| <= 0x1p-1075 /\ |rl| <= 0x1p-53 /\ |dl| <= 0x1p-1075 /\ |rt| <= 0x1p-64 /\
   |r2| <= 0x1p-64
   -> s1 + yh - u >= 0 /\ u - (s1 + yl) >= 0 }

s1 + yh - u -> S * (Ah - m0) + P * (Bh - m0) + D * (Ch - m0) + m0 * T + Zh;
u - (s1 + yl) -> S * (Al - m0) + P * (Bl - m0) + D * (Cl - m0) + m0 * T + Zl;
