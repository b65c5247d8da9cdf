// The player component (Ruffle's script, its core and its WebAssembly) as it loads: the
// WebAssembly's progress, and the first of its files that failed, stalled or did not load whole.
import { declaredSize } from "./progress.js";
import { STALL_MS, readAll, stallTimer } from "./stream.js";

// The component's files are those under ruffle/ beside the page.
function componentFile(href) {
  const base = new URL("ruffle/", location.href).href;
  return href.indexOf(base) === 0 ? "ruffle/" + href.slice(base.length).split(/[?#]/)[0] : null;
}

// Watches the component's downloads from now on: progress(done, total) for its WebAssembly
// (wasmSize, when known, is its total), failed() once a file of it fails or stalls. Gives the
// first failure, or null while there is none.
export function watchComponent(wasmSize, progress, failed) {
  let failure = null; // { file, status }: status an HTTP status, 0 (no connection), "stalled",
  // "unfinished", or null (a script that did not load: the status is asked again)
  const note = (file, status) => {
    if (!failure) failure = { file, status };
  };
  const stall = (file, status) => () => {
    note(file, status);
    failed();
  };

  const nativeFetch = window.fetch.bind(window);
  window.fetch = function (resource, init) {
    const href = new URL(typeof resource === "string" ? resource : resource.url || String(resource),
                         location.href).href;
    const file = componentFile(href);
    if (!file || !/\.wasm$/.test(file)) return nativeFetch(resource, init);
    return nativeFetch(resource, init).then((response) => {
      if (!response.ok) {
        note(file, response.status);
        return response;
      }
      const total = wasmSize || declaredSize(response);
      const timer = stallTimer(stall(file, "stalled"));
      let done = 0;
      progress(0, total);
      timer.arm();
      // The caller takes one branch of the body; the other is counted as the bytes come in.
      const [counted, passed] = response.body.tee();
      readAll(counted, (part) => {
        done += part.byteLength;
        progress(done, total);
      }, timer).catch(() => {});
      return new Response(passed, {
        status: response.status, statusText: response.statusText, headers: response.headers });
    }, (error) => {
      note(file, 0);
      throw error;
    });
  };
  // A script of the component that did not load (the page script or a core): its error event
  // reaches the window in the capture phase.
  window.addEventListener("error", (event) => {
    const target = event.target;
    if (target && target.tagName === "SCRIPT" && target.src) {
      const file = componentFile(target.src);
      if (file) note(file, null);
    }
  }, true);
  // A script shows no progress on its way: each of the component's (the page script, and the
  // core that it adds to the head) has the stall limit to load whole.
  new MutationObserver((changes) => {
    changes.forEach((change) => {
      Array.prototype.forEach.call(change.addedNodes, (node) => {
        const file = node.tagName === "SCRIPT" && node.src && componentFile(node.src);
        if (!file) return;
        const timer = stallTimer(stall(file, "unfinished"));
        timer.arm();
        node.addEventListener("load", timer.stop);
        node.addEventListener("error", timer.stop);
      });
    });
  }).observe(document.head, { childList: true });
  return {
    failure: () => failure,
    // A file of the component that did not load, where none was seen failing yet.
    note
  };
}

// What to tell the viewer about a failed file of the component; a file whose status is not known
// is asked for again.
export function componentMessage(failure) {
  const said = (status) => {
    const how = status === "stalled" ? "服务器 " + STALL_MS / 1000 + " 秒内没有送来任何数据"
      : status === "unfinished" ? "服务器 " + STALL_MS / 1000 + " 秒内没有送完这个文件"
        : status ? "HTTP " + status : "连接不上服务器";
    return "播放组件没有加载成功：文件 " + failure.file + "（" + how + "）。" +
           (/\.wasm$/.test(failure.file) && status === 404
             ? "请发布者检查服务器是否提供这个文件，并为 .wasm 设置 MIME 类型 application/wasm。"
             : "请稍后刷新本页。");
  };
  if (failure.status !== null) return Promise.resolve(said(failure.status));
  return fetch(new URL(failure.file, location.href).href, { cache: "no-store" }).then((response) => {
    if (response.body) response.body.cancel();
    return said(response.ok ? null : response.status);
  }, () => said(0));
}
