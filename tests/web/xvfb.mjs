// A virtual X display for the browsers that need a window: Xvfb on a display number it picks itself
// (-displayfd), so that runs side by side never take each other's display; stopped on close().
import { spawn } from 'node:child_process';

export async function startXvfb({ timeout = 15000 } = {}) {
  // fd 3 is the pipe Xvfb writes its display number to once it accepts clients.
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (chunk) => { output += chunk; });
  const display = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`Xvfb gave no display in ${timeout} ms: ${output}`));
    }, timeout);
    let number = '';
    child.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) {
        clearTimeout(timer);
        resolve(`:${number.trim()}`);
      }
    });
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb could not start: ${e.message}`));
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb exited with ${code}: ${output}`));
    });
  });
  child.removeAllListeners('exit');
  return {
    display,
    // The environment of a program that must open its windows here, also from a Wayland desktop.
    env() {
      const env = { ...process.env, DISPLAY: display, GDK_BACKEND: 'x11', MOZ_ENABLE_WAYLAND: '0' };
      delete env.WAYLAND_DISPLAY;
      return env;
    },
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null)
        return resolve();
      child.on('exit', () => resolve());
      child.kill('SIGTERM');
      setTimeout(() => child.kill('SIGKILL'), 3000).unref();
    }),
    kill: () => child.kill('SIGKILL'),
  };
}
