// A recording stand-in for the browser's speech synthesis, installed before the page's own scripts:
// headless Chromium may have no voice. It keeps every speak and cancel call and every event it fires in
// window.speechRecord, and plays an utterance as a real one does: it starts a moment after speak(),
// lasts in proportion to its text, sends a `boundary` as it reaches each word, ends with `end`, and one cut
// short by cancel() gets an `error` of "interrupted" afterwards.
//   mode 'voices':    lists a French default voice and an American English one.
//   mode 'silent':    lists no voice once the list has loaded, and fails every utterance.
//   mode 'voiceless': as Firefox with no voice: lists none, never announces the list, and leaves every
//                     utterance pending for ever, with no event at all.
//   mode 'codeless':  lists the voices, and fails every utterance once started, with no error code.
//   mode 'missing':   no speech synthesis at all.
export async function installSpeechStandIn(page, mode) {
  await page.addInitScript((mode) => {
    if (mode === 'missing') {
      // On the window itself or on its prototype, by browser.
      delete window.speechSynthesis;
      delete Window.prototype.speechSynthesis;
      delete window.SpeechSynthesisUtterance;
      if ('speechSynthesis' in window || 'SpeechSynthesisUtterance' in window)
        throw new Error('the speech synthesis could not be taken away');
      return;
    }
    const record = { calls: [], events: [] };
    window.speechRecord = record;
    const kMsPerCharacter = 60;

    class Utterance extends EventTarget {
      constructor(text = '') {
        super();
        Object.assign(this, { text, lang: '', voice: null, rate: 1, pitch: 1, volume: 1 });
        this.onstart = this.onend = this.onerror = null;
      }
    }
    const fire = (target, type, extra = {}) => {
      const e = Object.assign(new Event(type), extra);
      target.dispatchEvent(e);
      if (typeof target['on' + type] === 'function')
        target['on' + type](e);
    };
    const voices = mode === 'voices' || mode === 'codeless'
      ? [{ name: 'Amélie', lang: 'fr-FR', default: true, localService: true, voiceURI: 'Amélie' },
         { name: 'Samantha', lang: 'en-US', default: false, localService: true, voiceURI: 'Samantha' }]
      : [];

    class Synthesis extends EventTarget {
      constructor() {
        super();
        this.onvoiceschanged = null;
        this.queue = [];
        this.current = null;
        this.timer = null;
        this.asked = false;
      }
      get speaking() { return this.current !== null; }
      get pending() { return this.queue.length > 0; }
      get paused() { return false; }
      getVoices() {
        // As Chromium does: the list loads after the first request and is announced.
        if (!this.asked && mode !== 'voiceless') {
          this.asked = true;
          setTimeout(() => fire(this, 'voiceschanged'), 20);
        }
        return voices.slice();
      }
      speak(u) {
        record.calls.push({ call: 'speak', text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null });
        this.queue.push(u);
        if (mode === 'voiceless')
          return;
        if (!this.current && !this.timer)
          this.timer = setTimeout(() => this.next(), 10);
      }
      next() {
        this.timer = null;
        const u = this.queue.shift();
        if (!u)
          return;
        if (mode === 'silent') {
          record.events.push({ type: 'error', text: u.text });
          fire(u, 'error', { utterance: u, error: 'synthesis-failed' });
          this.next();
          return;
        }
        this.current = u;
        record.events.push({ type: 'start', text: u.text });
        fire(u, 'start', { utterance: u });
        if (mode === 'codeless') {
          this.timer = setTimeout(() => {
            this.current = null;
            this.timer = null;
            record.events.push({ type: 'error', text: u.text });
            fire(u, 'error', { utterance: u });
            this.next();
          }, 30);
          return;
        }
        const words = [];
        for (const m of u.text.matchAll(/\S+/g))
          words.push(setTimeout(() => {
            if (this.current === u)
              fire(u, 'boundary', { utterance: u, name: 'word', charIndex: m.index, charLength: m[0].length });
          }, kMsPerCharacter * m.index));
        u.words = words;
        this.timer = setTimeout(() => {
          this.current = null;
          this.timer = null;
          record.events.push({ type: 'end', text: u.text });
          fire(u, 'end', { utterance: u });
          this.next();
        }, kMsPerCharacter * u.text.length);
      }
      cancel() {
        record.calls.push({ call: 'cancel' });
        if (mode === 'voiceless') {
          this.queue = [];
          return;
        }
        const cut = (this.current ? [this.current] : []).concat(this.queue);
        cut.forEach((u) => (u.words || []).forEach(clearTimeout));
        clearTimeout(this.timer);
        this.timer = null;
        this.current = null;
        this.queue = [];
        setTimeout(() => cut.forEach((u) => {
          record.events.push({ type: 'interrupted', text: u.text });
          fire(u, 'error', { utterance: u, error: 'interrupted' });
        }), 0);
      }
      pause() {}
      resume() {}
    }

    Object.defineProperty(window, 'speechSynthesis', { value: new Synthesis(), configurable: true });
    Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true, writable: true });
  }, mode);
}

// Measures what the page plays: every audio context the page makes is kept in window.audioContexts, and
// whatever it sends to the speakers passes an analyser first, whose loudest sample is read every 10 ms,
// with the time, into window.audioBlocks.
export async function installOutputMeter(page) {
  await page.addInitScript(() => {
    window.audioBlocks = [];
    window.audioContexts = [];
    const Native = window.AudioContext || window.webkitAudioContext;
    const connect = AudioNode.prototype.connect;
    const meters = new WeakMap();
    AudioNode.prototype.connect = function (target, ...rest) {
      const meter = meters.get(this.context);
      if (meter && target === this.context.destination && this !== meter)
        return connect.call(this, meter, ...rest);
      return connect.call(this, target, ...rest);
    };
    class Metered extends Native {
      constructor(...args) {
        super(...args);
        window.audioContexts.push(this);
        const meter = this.createAnalyser();
        meter.fftSize = 1024;
        connect.call(meter, this.destination);
        meters.set(this, meter);
        const samples = new Float32Array(meter.fftSize);
        setInterval(() => {
          meter.getFloatTimeDomainData(samples);
          let peak = 0;
          for (const v of samples)
            peak = Math.max(peak, Math.abs(v));
          window.audioBlocks.push({ t: performance.now(), peak });
        }, 10);
      }
    }
    window.AudioContext = Metered;
    if (window.webkitAudioContext)
      window.webkitAudioContext = Metered;
  });
}
