// Parses statements as SQL Server receives them with the T-SQL grammar of
// node-sql-parser. Input: a JSON file, an array of statement texts. Output on
// standard output: a JSON array of the same length, null for a statement that parsed
// and the parser's message for one that did not. Exit code 0 when every statement
// was read, whatever the outcome; 2 when the input could not be read.
'use strict';
const fs = require('fs');
const { Parser } = require('node-sql-parser/build/transactsql');

let statements;
try {
  statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
} catch (e) {
  process.stderr.write(`tsqlsjekk: ${e.message}\n`);
  process.exit(2);
}
// The grammar reads any "word value" as an assignment to a variable (so "SELEKT 1"
// would pass): only statements the grammar names by their kind count as parsed.
function unnamedStatement(ast) {
  const list = Array.isArray(ast) ? ast : [ast];
  const odd = list.find((s) => !s || typeof s.type !== 'string');
  if (!odd) return null;
  const name = odd.stmt && odd.stmt.left ? odd.stmt.left.name : '?';
  return `not read as a statement (taken for an assignment to "${name}")`;
}

const parser = new Parser();
const results = statements.map((sql) => {
  try {
    return unnamedStatement(parser.astify(sql, { database: 'TransactSQL' }));
  } catch (e) {
    return String(e.message).slice(0, 400);
  }
});
process.stdout.write(JSON.stringify(results));
