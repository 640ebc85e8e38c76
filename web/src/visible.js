// The visible form of input bytes, as the terminal echoes them: what a
// person typed, pasted or opened from a link is shown and never obeyed.
// Printable text (ASCII from the space to the tilde, Tab, and UTF-8 that
// decodes to a code point from U+00A0 on) is kept as it is; a C0 control or
// DEL is shown in caret notation (ESC as ^[, DEL as ^?); a C1 control
// (U+0080 to U+009F) and every byte that is not part of well-formed UTF-8 is
// shown in meta notation of its value (U+009B and a lone byte 0x9B as M-^[,
// a lone 0xE9 as M-i). The terminal is thus handed no control that came from
// input: no escape sequence, no query it would answer, no link.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Printable without change: the space to the tilde, and Tab, which the line
// discipline counts to its tab stop.
const plainByte = (b) => (b >= 0x20 && b < 0x7f) || b === 9;

// The caret or meta notation of a value 0..255, as bytes.
function notation(v, out) {
  if (v >= 0x80) {
    out.push(0x4d, 0x2d); // M-
    v -= 0x80;
  }
  if (v < 0x20) out.push(0x5e, v + 0x40);
  else if (v === 0x7f) out.push(0x5e, 0x3f);
  else out.push(v);
}

// The length of the well-formed UTF-8 sequence at bytes[i] (lead byte 0x80
// or more), or 0 where there is none (a stray continuation byte, an overlong
// form, a surrogate, a value beyond U+10FFFF, a sequence cut short).
function sequenceAt(bytes, i) {
  const b = bytes[i];
  let n;
  let lo = 0x80;
  let hi = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) n = 2;
  else if (b >= 0xe0 && b <= 0xef) {
    n = 3;
    if (b === 0xe0) lo = 0xa0;
    if (b === 0xed) hi = 0x9f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4;
    if (b === 0xf0) lo = 0x90;
    if (b === 0xf4) hi = 0x8f;
  } else return 0;
  if (i + n > bytes.length) return 0;
  if (bytes[i + 1] < lo || bytes[i + 1] > hi) return 0;
  for (let k = 2; k < n; ++k) if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf) return 0;
  return n;
}

// visibleBytes(bytes) -> Uint8Array: the visible form of bytes (a Uint8Array);
// bytes themselves when they are printable text already.
export function visibleBytes(bytes) {
  let i = 0;
  while (i < bytes.length && plainByte(bytes[i])) ++i;
  if (i === bytes.length) return bytes;
  const out = Array.from(bytes.subarray(0, i));
  while (i < bytes.length) {
    const b = bytes[i];
    if (plainByte(b)) {
      out.push(b);
      ++i;
    } else if (b < 0x80) {
      notation(b, out);
      ++i;
    } else {
      const n = sequenceAt(bytes, i);
      if (n === 0) {
        notation(b, out);
        ++i;
      } else if (n === 2 && b === 0xc2 && bytes[i + 1] < 0xa0) {
        notation(bytes[i + 1], out); // C1 control U+0080..U+009F
        i += 2;
      } else {
        for (let k = 0; k < n; ++k) out.push(bytes[i + k]);
        i += n;
      }
    }
  }
  return Uint8Array.from(out);
}

// visibleText(text) -> string: the visible form of the UTF-8 bytes a string
// is sent to the program as (a lone surrogate goes as U+FFFD).
export function visibleText(text) {
  // Printable ASCII and Tab only: as it is, without encoding.
  if (!/[^\t\x20-\x7e]/.test(text)) return text;
  return decoder.decode(visibleBytes(encoder.encode(text)));
}
