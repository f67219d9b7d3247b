// numbrook-server serving the site beside a bank folder, on a free loopback port; stopped on close().
import { spawn, execFileSync } from 'node:child_process';

// True when this numbrook-server can serve a site (--web).
export function servesSites(binary) {
  try {
    return execFileSync(binary, ['--help'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).includes('--web');
  } catch (e) {
    return String(e.stdout || '').includes('--web');
  }
}

export async function startQuestionServer({ binary, siteDir, bankDir }) {
  const child = spawn(binary, ['--bank', bankDir, '--web', siteDir, '--listen', '127.0.0.1:0'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`numbrook-server did not start: ${output}`)), 15000);
    const look = (chunk) => {
      output += chunk;
      const m = output.match(/listening on (http:\/\/[^\s]+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1].replace(/\/$/, ''));
      }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`numbrook-server exited with ${code}: ${output}`));
    });
  });
  child.stdout.resume();
  child.stderr.resume();
  return {
    url,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null)
        return resolve();
      child.removeAllListeners('exit');
      child.on('exit', resolve);
      child.kill('SIGTERM');
      setTimeout(() => child.kill('SIGKILL'), 5000).unref();
    }),
    // At once, for a run that ends before it could close the server.
    kill: () => child.kill('SIGKILL'),
  };
}
