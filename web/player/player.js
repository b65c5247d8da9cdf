// The tutorial player: plays the Flash movie given as ?movie=URL with Ruffle, which lives in
// ruffle/ beside this page. Only absolute http and https addresses on the hosts named by the
// page's "movie-hosts" are played; any other address is refused before a request is made, and
// Ruffle itself is fetched only for an address that will be played.
//
// Once an address is accepted, the movie and the player component load side by side, each with
// its own line of progress over the stage; the movie's bytes are handed to Ruffle with the
// movie's own address as its base. Where the browser holds sound until the user acts on the page,
// a movie with sound gets a button over the stage that starts it.
import { allowedHosts, fileName, meta, refusal } from "./address.js";
import { componentMessage, watchComponent } from "./component.js";
import { MovieError, fetchMovie } from "./movie.js";
import { progressLine } from "./progress.js";
import { liveContexts, offerSound, soundHeld, soundOf, watchAudioContexts } from "./sound.js";

const stage = document.getElementById("stage");
const message = document.getElementById("message");
const progress = document.getElementById("progress");

// The page's one way to fail: the stage gives way to the text (or the text a promise gives), once;
// what fails after that is not told.
let failed = false;
function fail(text) {
  if (failed) return;
  failed = true;
  Promise.resolve(text).then((said) => {
    stage.hidden = true;
    message.textContent = said;
    message.hidden = false;
  });
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    // A script added by a script is asked for late by default: behind the WebAssembly's download,
    // even when the WebAssembly comes from the browser's cache.
    script.fetchPriority = "high";
    script.src = src;
    script.onload = resolve;
    script.onerror = reject;
    document.head.appendChild(script);
  });
}

// The release names the component's core in the page, so that it can be asked for before
// Ruffle's own script asks for it.
function hint(href) {
  if (!href) return;
  const link = document.createElement("link");
  link.rel = "preload";
  link.as = "script";
  link.fetchPriority = "high";
  link.href = href;
  document.head.appendChild(link);
}

// The smallest movie: Ruffle sets itself up with it while the real movie is still on its way.
const EMPTY_MOVIE = new Uint8Array([0x46, 0x57, 0x53, 10, 17, 0, 0, 0, 0, 0, 12, 1, 0, 0x40, 0, 0, 0]);

const RUFFLE_CONFIG = {
  publicPath: "ruffle/",
  polyfills: false,
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  backgroundColor: "#424242",
  letterbox: "on",
  contextMenu: "off",
  warnOnUnsupportedContent: false,
  // Links the movie opens go to a new tab, and only once the user agrees.
  openUrlMode: "confirm"
};

function play(url, hosts) {
  document.title = "正在播放：" + fileName(url);
  const wasm = meta("ruffle-wasm").split(/\s+/);
  const wasmSize = Number(wasm[1]) || 0;
  hint(meta("ruffle-core") && "ruffle/" + meta("ruffle-core"));
  const held = soundHeld();
  watchAudioContexts();
  const componentProgress = progressLine("progress-component");
  const component = watchComponent(wasmSize, componentProgress, () => fail(componentMessage(component.failure())));
  progress.hidden = false;
  componentProgress(0, wasmSize);
  // The WebAssembly the release names is fetched and compiled from now on, beside the movie and
  // before Ruffle's script asks for it (a preload would not do: the browser keeps no compiled
  // code for a preloaded answer).
  if (wasm[0]) component.fetchWasm("ruffle/" + wasm[0]);

  let movieIn = false;
  const movie = fetchMovie(url, hosts, progressLine("progress-movie"));
  movie.then(() => {
    movieIn = true;
  }, (error) => {
    fail("教程没有加载成功：" + (error instanceof MovieError ? error.text : error) + "\n" + url.href);
  });

  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = RUFFLE_CONFIG;
  loadScript("ruffle/ruffle.js").then(() => {
    const player = window.RufflePlayer.newest().createPlayer();
    stage.insertBefore(player, stage.firstChild);
    let real = false;
    const panicked = () => {
      if (component.failure()) {
        fail(componentMessage(component.failure()));
      } else if (real) {
        fail("教程已经下载，但播放组件无法播放它：它可能不是 Flash 影片，或者已经损坏。\n" + url.href);
      } else {
        fail("播放组件没有启动成功，请稍后刷新本页。");
      }
    };
    // Ruffle shows its own error panel (#panic in its shadow root) for what goes wrong inside it.
    const root = player.shadowRoot;
    if (root) {
      // Ruffle's notice about a software renderer is English, lies over the tutorial at the first
      // mouse move and asks for what the viewer cannot change: the page goes without it.
      const notice = root.getElementById("hardware-acceleration-modal");
      if (notice) notice.remove();
      const watch = new MutationObserver(() => {
        if (root.getElementById("panic")) {
          watch.disconnect();
          panicked();
        }
      });
      watch.observe(root, { childList: true, subtree: true });
    }
    let sound = null; // the movie's sound, once its bytes are in
    player.addEventListener("loadeddata", () => {
      if (!real || failed) return;
      // The first frame is drawn on the next frames of the page: the progress gives way then,
      // and where the browser holds sound, the sound button comes over the picture.
      requestAnimationFrame(() => {
        requestAnimationFrame(() => {
          progress.hidden = true;
          sound.then((kind) => {
            const live = liveContexts();
            const stillHeld = held && (!live.length || live.some((c) => c.state !== "running"));
            if (!failed && kind !== "none" && stillHeld) offerSound(kind, player);
          });
        });
      });
    });
    const api = player.ruffle();
    // A movie already in (from the browser's cache, or a small one) is loaded at once; one still
    // on its way waits for the empty movie to have its instance: two loads at once would leave
    // two instances on the stage.
    const started = movieIn ? Promise.resolve() : api.load({ data: EMPTY_MOVIE, swfFileName: "empty.swf" }).catch(panicked);
    Promise.all([movie, started]).then(([bytes]) => {
      if (failed) return;
      const sig = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
      if (bytes.length < 8 || ["FWS", "CWS", "ZWS"].indexOf(sig) < 0) {
        fail("教程已经下载，但它不是 Flash 影片（SWF），无法播放。\n" + url.href);
        return;
      }
      real = true;
      sound = soundOf(bytes);
      api.load({ data: bytes, swfFileName: fileName(url), base: url.href }).catch(panicked);
    }, () => {});
  }, () => {
    component.note("ruffle/ruffle.js", null);
    fail(componentMessage(component.failure()));
  });
}

function start() {
  const address = new URLSearchParams(location.search).get("movie");
  if (address === null || address.trim() === "") {
    fail("没有指定要播放的教程：本页的网址中缺少 movie 参数。请在 Jorvane 的播放窗口中点击“在浏览器中播放”。");
    return;
  }
  const hosts = allowedHosts();
  const why = refusal(address, hosts);
  if (why) {
    fail("不能播放这个地址：" + address + "\n" + why);
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("这个浏览器不支持 WebAssembly，无法播放教程。请使用最新版的 Edge、Chrome、Firefox 或 Safari。");
    return;
  }
  play(new URL(address), hosts);
}

start();
