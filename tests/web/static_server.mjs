// A loopback server for the browser tests: the site's files at "/" and a question bank at the app's
// question path, as numbrook-server --web serves them. Also answers with a refusal body on demand.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// answer: 'bank' serves bankFile at the question path; 'refuse' an HTML error page and 'huge' a body
// over 8 MiB, both readable from any origin.
export async function startServer({ siteDir, bankFile, answer = 'bank' }) {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname === '/quizdepot/php/getcourses.php') {
      if (answer === 'huge') {
        // Over 8 MiB, in chunks with no length given: only counting the bytes as they come can refuse it.
        res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
        const chunk = Buffer.alloc(1 << 20, 0x20);
        res.write('[');
        for (let i = 0; i < 9; ++i)
          res.write(chunk);
        res.end(']');
        return;
      }
      if (answer === 'refuse') {
        res.writeHead(500, { 'Content-Type': 'text/html', 'Access-Control-Allow-Origin': '*' });
        res.end('<html><body>Internal error</body></html>');
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      res.end(await readFile(bankFile));
      return;
    }
    const rel = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.resolve(siteDir, rel);
    if (!siteDir || !file.startsWith(path.resolve(siteDir) + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile())
        throw new Error('not a file');
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}
