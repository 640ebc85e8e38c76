// Exact arithmetic the tests check the page against.

// The exact value of the program's form d.dddddddddddddd E±eeee as a
// decimal, by integer arithmetic: the 15 digits as an integer D, the value
// D * 10^(e - 14), its whole part and its remainder written out.
export function exactDecimal(text) {
  const m = /^([ -])(\d)\.(\d{14})E([+-]\d{4})$/.exec(text);
  const d = BigInt(m[2] + m[3]);
  const shift = Number(m[4]) - 14;
  let out;
  if (shift >= 0) out = (d * 10n ** BigInt(shift)).toString();
  else {
    const unit = 10n ** BigInt(-shift);
    const rest = (d % unit).toString().padStart(-shift, '0').replace(/0+$/, '');
    out = (d / unit).toString() + (rest ? `.${rest}` : '');
  }
  return (m[1] === '-' ? '-' : '') + out;
}
