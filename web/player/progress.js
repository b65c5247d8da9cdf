// The progress over the stage: a line each for the player component and the movie, with the
// bytes so far, the total where it is known, and a bar.

function megabytes(n) {
  return (n / 1048576).toFixed(n < 10485760 ? 1 : 0) + " MB";
}

// The line of the row with this id: a function of (bytes so far, total or 0). The line is drawn
// at most once a frame, with the latest figures: a download tells of each part it receives, and
// the page's thread has the component to start meanwhile.
export function progressLine(id) {
  const row = document.getElementById(id);
  const bytes = row.querySelector(".bytes");
  const bar = row.querySelector("progress");
  let latest = null;
  const draw = () => {
    const [done, total] = latest;
    latest = null;
    if (total > 0) {
      bytes.textContent = megabytes(Math.min(done, total)) + " / " + megabytes(total);
      bar.max = total;
      bar.value = Math.min(done, total);
    } else {
      bytes.textContent = megabytes(done);
      bar.removeAttribute("value");
    }
  };
  return (done, total) => {
    if (latest === null) requestAnimationFrame(draw);
    latest = [done, total];
  };
}

// The size an answer's body will have, when it tells it: not for a compressed body, whose
// Content-Length counts the compressed bytes.
export function declaredSize(response) {
  return response.headers.get("content-encoding") ? 0 : Number(response.headers.get("content-length")) || 0;
}
