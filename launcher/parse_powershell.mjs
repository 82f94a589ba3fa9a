// Parses a PowerShell script with tree-sitter's PowerShell grammar and fails
// on any syntax error. Usage: node parse_powershell.mjs <node_modules> <script>
// Exit codes: 0 parsed, 1 syntax errors (listed), 2 the grammar is missing.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file] = process.argv.slice(2);
const require = createRequire(resolve(modules, 'x.js'));
let Parser, PowerShell;
try {
  // The grammar's binding is an ES module that awaits at its top level.
  Parser = (await import(pathToFileURL(require.resolve('tree-sitter')))).default;
  PowerShell = (await import(pathToFileURL(require.resolve('tree-sitter-powershell')))).default;
} catch (error) {
  console.error(`no PowerShell grammar under ${modules}: ${error.message}`);
  process.exit(2);
}

const parser = new Parser();
parser.setLanguage(PowerShell);
const tree = parser.parse(readFileSync(file, 'utf8'));
const errors = [];
const visit = (node) => {
  if (node.type === 'ERROR' || node.isMissing) {
    errors.push(`${file}:${node.startPosition.row + 1}:${node.startPosition.column + 1}: ` +
                (node.isMissing ? `missing ${node.type}` : `cannot parse "${node.text.slice(0, 60)}"`));
  }
  for (const child of node.children) visit(child);
};
visit(tree.rootNode);
for (const error of errors) console.error(error);
process.exit(errors.length === 0 && !tree.rootNode.hasError ? 0 : 1);
