// The movie, fetched by the page with its progress, and why it did not come when it did not.
import { onAllowedHost } from "./address.js";
import { declaredSize } from "./progress.js";
import { STALL_MS, readAll, stallTimer } from "./stream.js";

// A movie that did not load: text says why, in the viewer's words.
export class MovieError extends Error {
  constructor(text) {
    super(text);
    this.text = text;
  }
}

// The movie's bytes, with progress; rejects with a MovieError that says why not.
export function fetchMovie(url, hosts, progress) {
  const controller = new AbortController();
  let stalled = false;
  const timer = stallTimer(() => {
    stalled = true;
    controller.abort();
  });
  timer.arm();
  progress(0, 0);
  return fetch(url.href, { signal: controller.signal, credentials: "omit" }).then((response) => {
    const landed = new URL(response.url || url.href);
    if (response.redirected && !onAllowedHost(landed, hosts)) {
      controller.abort();
      throw new MovieError("影片地址被转到了另一台主机（" + landed.host + "），本页不播放那里的影片。");
    }
    if (response.status === 404) throw new MovieError("服务器上没有这个文件（HTTP 404）。");
    if (!response.ok) throw new MovieError("服务器回答了错误（HTTP " + response.status + "）。");
    const total = declaredSize(response);
    const parts = [];
    let done = 0;
    return readAll(response.body, (part) => {
      parts.push(part);
      done += part.byteLength;
      progress(done, total);
    }, timer).then(() => {
      const bytes = new Uint8Array(done);
      let at = 0;
      parts.forEach((p) => {
        bytes.set(p, at);
        at += p.byteLength;
      });
      return bytes;
    });
  }).catch((error) => {
    timer.stop();
    if (error instanceof MovieError) throw error;
    if (stalled) throw new MovieError("影片所在的服务器 " + STALL_MS / 1000 + " 秒内没有送来任何数据，请检查网络后刷新本页。");
    return whyNotFetched(url.href).then((why) => {
      throw new MovieError(why);
    });
  });
}

// The browser tells a script only that a request failed; requests of our own tell a little
// more: an opaque one shows whether the server answers at all, one that does not follow
// redirects whether it sends the movie elsewhere.
function whyNotFetched(href) {
  const cannotConnect = "连接不上影片所在的服务器，请检查网络后刷新本页。";
  const noHeader = "影片所在的服务器不允许本页读取它：它的回答缺少 Access-Control-Allow-Origin 头。";
  return fetch(href, { mode: "no-cors", cache: "no-store", credentials: "omit" }).then(
    () => fetch(href, { cache: "no-store", credentials: "omit", redirect: "manual" }).then(
      (response) => (response.type === "opaqueredirect" ? "影片地址被转到了别处，本页只播放允许的主机上的影片。" : noHeader),
      () => noHeader),
    () => cannotConnect);
}
