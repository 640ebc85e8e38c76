// The result panel beside the terminal: what a run came to in plain
// English (outcome.js reads it from the program's output, report and
// status), X as a table in decimal notation beside the program's form, and
// a copy of X for a spreadsheet.
import { spreadsheetText } from './outcome.js';

// resultPanel(document) -> { show(outcome), clear() }. note(text) says
// what a copy did.
export function resultPanel(doc, note) {
  const $ = (id) => doc.getElementById(id);
  const summary = $('outcome-summary');
  const detail = $('outcome-detail');
  const table = $('outcome-x');
  const rows = table.querySelector('tbody');
  const copy = $('outcome-copy');
  let x = [];

  $('copy-x-plain').addEventListener('click', async () => {
    const layout = doc.querySelector('input[name="x-layout"]:checked')?.value ?? 'column';
    try {
      await navigator.clipboard.writeText(spreadsheetText(x, layout));
      note(layout === 'row' ? 'X copied as a row, the values apart by tabs.' : 'X copied, one value a line.');
    } catch {
      note('The browser refused the clipboard.');
    }
  });

  function show(outcome) {
    summary.textContent = outcome.summary;
    summary.className = outcome.kind === 'failed' ? 'failed' : '';
    detail.textContent = outcome.detail;
    x = outcome.x;
    rows.replaceChildren(
      ...x.map((v) => {
        const tr = doc.createElement('tr');
        const name = doc.createElement('th');
        name.scope = 'row';
        name.textContent = v.name;
        const value = doc.createElement('td');
        value.textContent = v.decimal;
        const form = doc.createElement('td');
        form.textContent = v.program;
        tr.append(name, value, form);
        return tr;
      }),
    );
    table.hidden = x.length === 0;
    copy.hidden = x.length === 0;
  }

  return {
    show,
    clear: () => show({ kind: 'waiting', summary: 'No result yet.', detail: '', x: [] }),
  };
}
