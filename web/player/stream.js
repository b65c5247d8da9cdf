// Reading what the network sends: one stall timer, and one way to read a stream to its end.

// No byte for this long stops a download; a script of the component not loaded whole in this
// long stops the player too.
export const STALL_MS = 30000;

// A timer that calls onStall once STALL_MS pass after its last arm(); stop() ends it.
export function stallTimer(onStall) {
  let timer = null;
  return {
    arm() {
      clearTimeout(timer);
      timer = setTimeout(onStall, STALL_MS);
    },
    stop() {
      clearTimeout(timer);
    }
  };
}

// Reads stream to its end, giving each part to onPart; onPart answering false stops the read
// there. Each part re-arms timer (when given), and the end or a failure stops it. The promise
// settles when the read ends, rejecting when the stream fails.
export function readAll(stream, onPart, timer) {
  const reader = stream.getReader();
  const step = () => reader.read().then((part) => {
    if (part.done) return undefined;
    if (timer) timer.arm();
    if (onPart(part.value) === false) {
      reader.cancel().catch(() => {});
      return undefined;
    }
    return step();
  });
  return step().finally(() => {
    if (timer) timer.stop();
  });
}
