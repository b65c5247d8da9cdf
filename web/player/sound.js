// Sound: whether the browser holds it until the user acts on the page, what sound a movie has
// (read from its tags), and the button that lets it loose.
import { readAll } from "./stream.js";

// Whether the browser holds sound until the user acts on the page: a new audio context starts
// suspended there, and running where sound is allowed.
export function soundHeld() {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return false;
  try {
    var probe = new Context();
    var held = probe.state !== "running";
    probe.close();
    return held;
  } catch (e) {
    return false;
  }
}

// Ruffle's core makes its audio context from the global constructor when it loads; the page
// keeps a hand on every context made, to resume them on the user's click.
const audioContexts = [];
export function watchAudioContexts() {
  var Native = window.AudioContext || window.webkitAudioContext;
  if (!Native) return;
  var Watched = function (options) {
    var context = new Native(options);
    audioContexts.push(context);
    return context;
  };
  Watched.prototype = Native.prototype;
  window.AudioContext = Watched;
  if (window.webkitAudioContext) window.webkitAudioContext = Watched;
}

export function liveContexts() {
  return audioContexts.filter(function (c) { return c.state !== "closed"; });
}

// The movie's sound, read from its tags: "stream" (sound that Ruffle keeps the frames in step
// with, so they stand still while sound is held), "event" (sounds the frames do not wait for),
// "none", or "unknown" (a compression the browser cannot undo here, or tags the scan cannot read
// to their end). A zlib movie is unpacked as it is read, never past the length its header
// declares and no further than the first sound stream; only the tag head being read is held.
// Never rejects.
export function soundOf(bytes) {
  var sig = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
  var scan = tagScan(bytes[4] + bytes[5] * 256 + bytes[6] * 65536 + bytes[7] * 16777216 - 8);
  var read;
  if (sig === "FWS") {
    read = Promise.resolve().then(function () {
      scan.feed(bytes.subarray(8));
    });
  } else if (sig === "CWS" && typeof DecompressionStream === "function") {
    read = Promise.resolve().then(function () {
      var stream = new Blob([bytes.subarray(8)]).stream().pipeThrough(new DecompressionStream("deflate"));
      return readAll(stream, scan.feed);
    });
  } else {
    return Promise.resolve("unknown");
  }
  // A broken stream: what was read before the break.
  var result = function () { return scan.result(); };
  return read.then(result, result);
}

// Sprites inside sprites are not valid SWF; a few levels are followed, deeper ones end the scan.
const SPRITE_DEPTH = 16;

// Reads a movie's body (after its 8-byte header) fed in parts, up to limit bytes. feed() tells
// whether it wants more.
function tagScan(limit) {
  var found = { stream: false, event: false };
  var at = 0; // bytes of the body read
  var skip = 0; // bytes still to pass over: the rest of the frame size and rate, or a tag's body
  var head = []; // the bytes of the tag head being read
  var ends = []; // where each sprite being read ends
  var started = false; // the frame size's first byte has been read
  var over = false; // read to the end tag, to a sound stream, or to where the scan gives up
  var whole = false; // the tags were read to their end
  var deep = false; // sprites nested deeper than the scan follows

  function tag(code, length) {
    if (code === 0) { // the end of the movie, or of a sprite
      if (!ends.length) {
        whole = over = true;
      } else {
        skip = Math.max(0, ends.pop() - at);
      }
    } else if (code === 19) { // SoundStreamBlock
      found.stream = over = true;
    } else if (code === 39) { // DefineSprite: its id and frame count, then its own tags
      if (ends.length >= SPRITE_DEPTH) {
        deep = over = true;
      } else {
        ends.push(at + length);
        skip = 4;
      }
    } else {
      if (code === 14) found.event = true; // DefineSound
      skip = length;
    }
  }

  function closeSprites() {
    while (ends.length && at >= ends[ends.length - 1]) ends.pop();
  }

  function feed(part) {
    var i = 0;
    var n = Math.min(part.length, limit - at);
    while (!over && i < n) {
      if (skip > 0) {
        var pass = Math.min(skip, n - i);
        skip -= pass;
        i += pass;
        at += pass;
        continue;
      }
      closeSprites();
      head.push(part[i]);
      i += 1;
      at += 1;
      if (!started) { // the frame size: 5 bits of field width, four fields; then rate and count
        started = true;
        skip = Math.ceil((5 + 4 * (head[0] >> 3)) / 8) - 1 + 4;
        head = [];
        continue;
      }
      if (head.length < 2) continue;
      var code = (head[0] | (head[1] << 8)) >> 6;
      var length = head[0] & 0x3f;
      if (length === 0x3f) {
        if (head.length < 6) continue;
        length = head[2] + head[3] * 256 + head[4] * 65536 + head[5] * 16777216;
      }
      head = [];
      tag(code, length);
    }
    if (at >= limit) over = true;
    return !over;
  }

  function result() {
    closeSprites();
    // Data that ends where a tag would start reads whole too: a movie without its end tag.
    var ended = started && !deep && !skip && !head.length && !ends.length;
    return found.stream ? "stream" : found.event ? "event" : whole || ended ? "none" : "unknown";
  }

  return { feed: feed, result: result };
}

export function offerSound(kind, player) {
  var soundButton = document.getElementById("sound");
  var label = soundButton.querySelector(".label");
  label.textContent = kind === "stream" ? "点击开始播放（含声音）" : "点击开启声音";
  soundButton.setAttribute("aria-label", label.textContent);
  var gone = false;
  var go = function () {
    if (gone) return;
    gone = true;
    soundButton.hidden = true;
    liveContexts().forEach(function (c) {
      if (c.state === "suspended") c.resume();
    });
    player.ruffle().resume();
    player.focus();
  };
  soundButton.onclick = go;
  // Sound let loose some other way (a click on the movie): the button has done its work.
  liveContexts().forEach(function (c) {
    c.addEventListener("statechange", function () {
      if (c.state === "running") {
        gone = true;
        soundButton.hidden = true;
      }
    });
  });
  soundButton.hidden = false;
  soundButton.focus();
}
