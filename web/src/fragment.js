// A run's input in the page address's fragment (#…), which a browser never
// sends anywhere: opening the link replays the run. The bytes are kept
// exactly, percent-encoded but for letters, digits and - . _ ~; "#input="
// replays them as typed at the terminal, "#ended=" as typed and then ended
// by Ctrl+D on an empty line, "#file=" as an opened file (its end the end of
// input).

const plain = /[A-Za-z0-9\-._~]/;

export function encodeFragment(bytes, asFile = false, ended = false) {
  let s = asFile ? '#file=' : ended ? '#ended=' : '#input=';
  for (const b of bytes) {
    const ch = String.fromCharCode(b);
    s += b < 128 && plain.test(ch) ? ch : `%${b.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return s;
}

// decodeFragment(hash) -> null (no input in it), { bytes, asFile, ended }, or
// { error } for a fragment that is not one this page wrote.
export function decodeFragment(hash) {
  const m = /^#(input|ended|file)=(.*)$/s.exec(hash);
  if (!m) return null;
  const text = m[2];
  const bytes = [];
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 37) {
      const hex = text.slice(i + 1, i + 3);
      if (!/^[0-9A-Fa-f]{2}$/.test(hex)) return { error: 'the link is damaged (a broken %-escape)' };
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else if (c < 128) {
      bytes.push(c);
    } else {
      return { error: 'the link is damaged (a character that is not percent-encoded)' };
    }
  }
  return { bytes: Uint8Array.from(bytes), asFile: m[1] === 'file', ended: m[1] === 'ended' };
}
