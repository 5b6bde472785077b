// A static file server on the loopback address for the test page and the built module.
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm' };

// `routes` maps a path prefix to a folder; anything else comes from `rest` (a folder URL).
// `refuse(path)` answers 404 for paths that should look missing; `stall(path)` never answers, as
// a request lost on its way (its connection stays open: close all connections before the server).
export function serve(routes, rest, refuse = () => false, stall = () => false) {
  const restFolder = fileURLToPath(rest);
  const server = http.createServer(async (request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (stall(url)) return;
    const prefix = Object.keys(routes).find((p) => url.startsWith(p));
    const folder = prefix ? routes[prefix] : restFolder;
    const file = path.join(folder, path.normalize(url.slice(prefix ? prefix.length : 1)));
    try {
      if (refuse(url) || !file.startsWith(path.resolve(folder))) throw new Error('refused');
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
