// The player component (Ruffle's script, its core and its WebAssembly) as it loads: the
// WebAssembly fetched and compiled by the page, with its progress, and the first of the
// component's files that failed, stalled or did not load whole.
//
// The compiler gets the browser's own answer for the WebAssembly's address, which lets the
// browser keep the compiled code with it: a later visit takes it from there and compiles nothing.
// (An answer rebuilt around its body, as Ruffle makes for its own progress, is never kept.) The
// progress counts the bytes of a copy of the answer.
import { declaredSize } from "./progress.js";
import { STALL_MS, readAll, stallTimer } from "./stream.js";

// The component's files are those under ruffle/ beside the page.
function componentFile(href) {
  const base = new URL("ruffle/", location.href).href;
  return href.indexOf(base) === 0 ? "ruffle/" + href.slice(base.length).split(/[?#]/)[0] : null;
}

// Watches the component's downloads from now on: progress(done, total) for its WebAssembly
// (wasmSize, when known, is its total), failed() once a file of it fails or stalls.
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
  const nativeInstantiate = WebAssembly.instantiateStreaming;
  let compiled = null; // the WebAssembly's module, on its way
  const fetches = new Map(); // address -> the answer's promise, fetched once

  // The WebAssembly at href: { response } when the server answered with an error, or
  // { response, module } with the module on its way.
  const fetchWasm = (href) => {
    if (fetches.has(href)) return fetches.get(href);
    const file = componentFile(href);
    const answer = nativeFetch(href, { credentials: "same-origin" }).then((response) => {
      if (!response.ok) {
        note(file, response.status);
        return { response };
      }
      const total = wasmSize || declaredSize(response);
      const timer = stallTimer(stall(file, "stalled"));
      let done = 0;
      progress(0, total);
      timer.arm();
      const parts = [];
      // The streaming compiler takes only an answer of the WebAssembly's type; for another type
      // (a server without the .wasm type) the module is compiled from the whole body.
      const streaming = /^application\/wasm\s*(;|$)/i.test(response.headers.get("content-type") || "");
      const read = readAll((streaming ? response.clone() : response).body, (part) => {
        done += part.byteLength;
        progress(done, total);
        if (!streaming) parts.push(part);
      }, timer);
      const module = streaming ? WebAssembly.compileStreaming(response)
        : read.then(() => new Blob(parts).arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
      read.catch(() => {});
      module.catch(() => {}); // told through Ruffle, which takes it
      compiled = module;
      return { response, module };
    }, (error) => {
      note(file, 0);
      throw error;
    });
    fetches.set(href, answer);
    return answer;
  };

  // Ruffle asks for its WebAssembly with fetch and hands the answer (rebuilt for its progress) to
  // instantiateStreaming: it gets an empty stand-in for the answer, and the page's module.
  window.fetch = function (resource, init) {
    const href = new URL(typeof resource === "string" ? resource : resource.url || String(resource),
                         location.href).href;
    const file = componentFile(href);
    if (!file || !/\.wasm$/.test(file)) return nativeFetch(resource, init);
    return fetchWasm(href).then(({ response, module }) => (module ? new Response(new Uint8Array(0), {
      status: response.status, statusText: response.statusText, headers: response.headers }) : response));
  };
  WebAssembly.instantiateStreaming = function (source, imports) {
    if (!compiled) return nativeInstantiate.call(WebAssembly, source, imports);
    return compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => ({ module, instance })));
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
    note,
    // Starts the WebAssembly's download and compiling now, before Ruffle asks for it.
    fetchWasm: (file) => {
      fetchWasm(new URL(file, location.href).href).catch(() => {});
    }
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
