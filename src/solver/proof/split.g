# The split of q into qh and ql (update_bound.md, "The domain"): q an
# extended value of the domain, qh = RN(q), ql = q - qh. Over the domain, ql
# lies on the doubles' grid 2^-1074 (on 2^-563 in fact); in q's
# binade scaled to [1, 2) (a power of two, exact in both formats there),
# ql is a whole number of at most 2^10 units 2^-63, so it has at most 11
# significant bits and is exact as a double, and |ql| <= 2^-53 |qh|.

@dbl = float<ieee_64, ne>;
@ext = float<x86_80, ne>;

qa = ext(qa_);
qha = dbl(qa);
q = ext(q_);
qh = dbl(q);
ql = q - qh;

{ |qa| in [0x1p-500, 0x1p500] /\  # QuotientLimit
  q in [1, 0x1.fffffffffffffffep0]   # q > 0: RN is symmetric
  -> @FIX(qa - qha, -1074) /\ @FIX(ql, -63) /\ |ql| <= 0x1p-53 /\ |ql / qh| <= 0x1p-53 }
