// The tutorial player: plays the Flash movie given as ?movie=URL with Ruffle, which lives in
// ruffle/ beside this page. Only absolute http and https addresses on the hosts named by the
// page's "movie-hosts" are played; any other address is refused before a request is made, and
// Ruffle itself is fetched only for an address that will be played.
//
// Once an address is accepted, the movie and the player component load side by side, each with
// its own line of progress over the stage; the movie's bytes are handed to Ruffle with the
// movie's own address as its base. Where the browser holds sound until the user acts on the page,
// a movie with sound gets a button over the stage that starts it.
"use strict";

(function () {
  var stage = document.getElementById("stage");
  var message = document.getElementById("message");
  var progress = document.getElementById("progress");
  var soundButton = document.getElementById("sound");

  // No byte for this long stops a download; a script of the component not loaded whole in this
  // long stops the player too.
  var STALL_MS = 30000;

  function show(text) {
    stage.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  function meta(name) {
    var element = document.querySelector('meta[name="' + name + '"]');
    return element ? element.content.trim() : "";
  }

  // The page's list: "host" allows any port, "host:port" that port only.
  function allowedHosts() {
    var list = [];
    meta("movie-hosts").split(",").forEach(function (item) {
      item = item.trim().toLowerCase();
      if (!item) return;
      var colon = item.lastIndexOf(":");
      if (colon > 0 && /^[0-9]+$/.test(item.slice(colon + 1))) {
        list.push({ host: item.slice(0, colon), port: String(Number(item.slice(colon + 1))) });
      } else {
        list.push({ host: item, port: null });
      }
    });
    return list;
  }

  function portOf(url) {
    return url.port || (url.protocol === "https:" ? "443" : "80");
  }

  function onAllowedHost(url, hosts) {
    var port = portOf(url);
    return hosts.some(function (h) {
      return h.host === url.hostname && (h.port === null || h.port === port);
    });
  }

  // Why an address cannot be played, or "" when it can.
  function refusal(address, hosts) {
    var url;
    try {
      url = new URL(address);
    } catch (e) {
      return "它不是完整的网址（应以 http:// 或 https:// 开头）。";
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") {
      return "只能播放以 http:// 或 https:// 开头的地址，这个地址以“" + url.protocol + "”开头。";
    }
    if (url.username || url.password) {
      return "地址中不能含有用户名或密码。";
    }
    if (!onAllowedHost(url, hosts)) {
      var names = hosts.map(function (h) { return h.port ? h.host + ":" + h.port : h.host; });
      return "本页只播放这些主机上的教程：" + (names.join("、") || "（无）") +
             "；这个地址的主机是 " + url.hostname + "，端口 " + portOf(url) + "。";
    }
    if (location.protocol === "https:" && url.protocol === "http:") {
      return "本页是 https 网页，浏览器不允许它读取 http 地址上的影片（混合内容）。" +
             "发布者需要用 https 提供影片，或者用 http 提供本页。";
    }
    return "";
  }

  function fileName(url) {
    var last = url.pathname.split("/").pop();
    try {
      last = decodeURIComponent(last);
    } catch (e) {
      // a malformed escape: show it as it stands
    }
    return last || url.hostname;
  }

  // --- progress over the stage: one line for the component, one for the movie

  function megabytes(n) {
    return (n / 1048576).toFixed(n < 10485760 ? 1 : 0) + " MB";
  }

  function progressLine(row) {
    var bytes = row.querySelector(".bytes");
    var bar = row.querySelector("progress");
    return function (done, total) {
      if (total > 0) {
        bytes.textContent = megabytes(Math.min(done, total)) + " / " + megabytes(total);
        bar.max = total;
        bar.value = Math.min(done, total);
      } else {
        bytes.textContent = megabytes(done);
        bar.removeAttribute("value");
      }
    };
  }

  var componentProgress = progressLine(document.getElementById("progress-component"));
  var movieProgress = progressLine(document.getElementById("progress-movie"));

  // --- what the player component fetches, watched: its failures and the WebAssembly's progress

  var componentFailure = null; // { file, status } of the first file of the component that failed

  function componentFile(href) {
    var base = new URL("ruffle/", location.href).href;
    return href.indexOf(base) === 0 ? "ruffle/" + href.slice(base.length).split(/[?#]/)[0] : null;
  }

  function noteComponentFailure(file, status) {
    if (!componentFailure) componentFailure = { file: file, status: status };
  }

  function watchComponent(wasmSize) {
    var nativeFetch = window.fetch.bind(window);
    window.fetch = function (resource, init) {
      var href = new URL(typeof resource === "string" ? resource : resource.url || String(resource),
                         location.href).href;
      var file = componentFile(href);
      if (!file || !/\.wasm$/.test(file)) return nativeFetch(resource, init);
      return nativeFetch(resource, init).then(function (response) {
        if (!response.ok) {
          noteComponentFailure(file, response.status);
          return response;
        }
        var encoded = response.headers.get("content-encoding");
        var length = Number(response.headers.get("content-length")) || 0;
        var total = wasmSize || (encoded ? 0 : length);
        var reader = response.body.getReader();
        var done = 0;
        var timer = null;
        var arm = function () {
          clearTimeout(timer);
          timer = setTimeout(function () {
            noteComponentFailure(file, "stalled");
            componentStalled();
          }, STALL_MS);
        };
        componentProgress(0, total);
        arm();
        var body = new ReadableStream({
          pull: function (controller) {
            return reader.read().then(function (part) {
              if (part.done) {
                clearTimeout(timer);
                controller.close();
                return;
              }
              arm();
              done += part.value.byteLength;
              componentProgress(done, total);
              controller.enqueue(part.value);
            });
          },
          cancel: function (why) { return reader.cancel(why); }
        });
        return new Response(body, { status: response.status, statusText: response.statusText,
                                    headers: response.headers });
      }, function (error) {
        noteComponentFailure(file, 0);
        throw error;
      });
    };
    // A script of the component that did not load (the page script or a core): its error event
    // reaches the window in the capture phase.
    window.addEventListener("error", function (event) {
      var target = event.target;
      if (target && target.tagName === "SCRIPT" && target.src) {
        var file = componentFile(target.src);
        if (file) noteComponentFailure(file, null);
      }
    }, true);
    // A script shows no progress on its way: each of the component's (the page script, and the
    // core that it adds to the head) has the stall limit to load whole.
    new MutationObserver(function (changes) {
      changes.forEach(function (change) {
        Array.prototype.forEach.call(change.addedNodes, function (node) {
          var file = node.tagName === "SCRIPT" && node.src && componentFile(node.src);
          if (!file) return;
          var timer = setTimeout(function () {
            noteComponentFailure(file, "unfinished");
            componentStalled();
          }, STALL_MS);
          var done = function () { clearTimeout(timer); };
          node.addEventListener("load", done);
          node.addEventListener("error", done);
        });
      });
    }).observe(document.head, { childList: true });
  }

  var componentStalled = function () {};

  // The status a failed file of the component answers with, asked again.
  function componentMessage() {
    var failure = componentFailure;
    var said = function (status) {
      var how = status === "stalled" ? "服务器 " + STALL_MS / 1000 + " 秒内没有送来任何数据"
        : status === "unfinished" ? "服务器 " + STALL_MS / 1000 + " 秒内没有送完这个文件"
        : status ? "HTTP " + status : "连接不上服务器";
      show("播放组件没有加载成功：文件 " + failure.file + "（" + how + "）。" +
           (/\.wasm$/.test(failure.file) && status === 404
             ? "请发布者检查服务器是否提供这个文件，并为 .wasm 设置 MIME 类型 application/wasm。"
             : "请稍后刷新本页。"));
    };
    if (failure.status !== null) {
      said(failure.status);
      return;
    }
    fetch(new URL(failure.file, location.href).href, { cache: "no-store" }).then(function (response) {
      if (response.body) response.body.cancel();
      said(response.ok ? null : response.status);
    }, function () {
      said(0);
    });
  }

  // --- the movie, fetched by the page

  function MovieError(text) {
    this.text = text;
  }

  // The movie's bytes, with progress; rejects with a MovieError that says why not.
  function fetchMovie(url, hosts) {
    var controller = new AbortController();
    var stalled = false;
    var timer = null;
    var arm = function () {
      clearTimeout(timer);
      timer = setTimeout(function () {
        stalled = true;
        controller.abort();
      }, STALL_MS);
    };
    var stallText = "影片所在的服务器 " + STALL_MS / 1000 + " 秒内没有送来任何数据，请检查网络后刷新本页。";
    arm();
    movieProgress(0, 0);
    return fetch(url.href, { signal: controller.signal, credentials: "omit" }).then(function (response) {
      var landed = new URL(response.url || url.href);
      if (response.redirected && !onAllowedHost(landed, hosts)) {
        controller.abort();
        throw new MovieError("影片地址被转到了另一台主机（" + landed.host + "），本页不播放那里的影片。");
      }
      if (response.status === 404) throw new MovieError("服务器上没有这个文件（HTTP 404）。");
      if (!response.ok) throw new MovieError("服务器回答了错误（HTTP " + response.status + "）。");
      var total = response.headers.get("content-encoding") ? 0 : Number(response.headers.get("content-length")) || 0;
      var reader = response.body.getReader();
      var parts = [];
      var done = 0;
      var step = function () {
        return reader.read().then(function (part) {
          if (part.done) return;
          arm();
          parts.push(part.value);
          done += part.value.byteLength;
          movieProgress(done, total);
          return step();
        });
      };
      return step().then(function () {
        clearTimeout(timer);
        var bytes = new Uint8Array(done);
        var at = 0;
        parts.forEach(function (p) { bytes.set(p, at); at += p.byteLength; });
        return bytes;
      });
    }).catch(function (error) {
      clearTimeout(timer);
      if (error instanceof MovieError) throw error;
      if (stalled) throw new MovieError(stallText);
      return whyNotFetched(url.href).then(function (why) { throw new MovieError(why); });
    });
  }

  // The browser tells a script only that a request failed; requests of our own tell a little
  // more: an opaque one shows whether the server answers at all, one that does not follow
  // redirects whether it sends the movie elsewhere.
  function whyNotFetched(href) {
    var cannotConnect = "连接不上影片所在的服务器，请检查网络后刷新本页。";
    var noHeader = "影片所在的服务器不允许本页读取它：它的回答缺少 Access-Control-Allow-Origin 头。";
    return fetch(href, { mode: "no-cors", cache: "no-store", credentials: "omit" }).then(function () {
      return fetch(href, { cache: "no-store", credentials: "omit", redirect: "manual" }).then(function (response) {
        return response.type === "opaqueredirect" ? "影片地址被转到了别处，本页只播放允许的主机上的影片。" : noHeader;
      }, function () {
        return noHeader;
      });
    }, function () {
      return cannotConnect;
    });
  }

  // --- sound

  // Whether the browser holds sound until the user acts on the page: a new audio context starts
  // suspended there, and running where sound is allowed.
  function soundHeld() {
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
  var audioContexts = [];
  function watchAudioContexts() {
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

  function liveContexts() {
    return audioContexts.filter(function (c) { return c.state !== "closed"; });
  }

  // The movie's sound, read from its tags: "stream" (sound that Ruffle keeps the frames in step
  // with, so they stand still while sound is held), "event" (sounds the frames do not wait for),
  // "none", or "unknown" (a compression the browser cannot undo here, or tags the scan cannot read
  // to their end). A zlib movie is unpacked as it is read, never past the length its header
  // declares and no further than the first sound stream; only the tag head being read is held.
  // Never rejects.
  function soundOf(bytes) {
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
        var reader = stream.getReader();
        var step = function () {
          return reader.read().then(function (part) {
            if (part.done) return;
            if (scan.feed(part.value)) return step();
            reader.cancel().catch(function () {});
          });
        };
        return step();
      });
    } else {
      return Promise.resolve("unknown");
    }
    // A broken stream: what was read before the break.
    var result = function () { return scan.result(); };
    return read.then(result, result);
  }

  // Sprites inside sprites are not valid SWF; a few levels are followed, deeper ones end the scan.
  var SPRITE_DEPTH = 16;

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

  function offerSound(kind, player) {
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

  // --- playing

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }

  // The release names the component's core and WebAssembly in the page, so both can be asked
  // for at once, before Ruffle's own script asks for them.
  function hint(href, as) {
    if (!href) return;
    var link = document.createElement("link");
    link.rel = "preload";
    link.as = as;
    link.href = href;
    if (as === "fetch") link.crossOrigin = "anonymous";
    document.head.appendChild(link);
  }

  // The smallest movie: it gets Ruffle to fetch and compile its WebAssembly while the real movie
  // is still on its way.
  var EMPTY_MOVIE = new Uint8Array([0x46, 0x57, 0x53, 10, 17, 0, 0, 0, 0, 0, 12, 1, 0, 0x40, 0, 0, 0]);

  function play(url, hosts) {
    document.title = "正在播放：" + fileName(url);
    var wasm = meta("ruffle-wasm").split(/\s+/);
    hint(meta("ruffle-core") && "ruffle/" + meta("ruffle-core"), "script");
    hint(wasm[0] && "ruffle/" + wasm[0], "fetch");
    var held = soundHeld();
    watchAudioContexts();
    watchComponent(Number(wasm[1]) || 0);
    progress.hidden = false;
    componentProgress(0, Number(wasm[1]) || 0);

    var failed = false;
    var fail = function (text) {
      if (failed) return;
      failed = true;
      show(text);
    };
    componentStalled = function () {
      if (failed) return;
      failed = true;
      componentMessage();
    };
    var movie = fetchMovie(url, hosts);
    movie.catch(function (error) {
      fail("教程没有加载成功：" + (error instanceof MovieError ? error.text : error) + "\n" + url.href);
    });

    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = {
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
    loadScript("ruffle/ruffle.js").then(function () {
      var player = window.RufflePlayer.newest().createPlayer();
      stage.insertBefore(player, stage.firstChild);
      var real = false;
      var panicked = function () {
        if (componentFailure) {
          failed = true;
          componentMessage();
        } else if (real) {
          fail("教程已经下载，但播放组件无法播放它：它可能不是 Flash 影片，或者已经损坏。\n" + url.href);
        } else {
          fail("播放组件没有启动成功，请稍后刷新本页。");
        }
      };
      // Ruffle shows its own error panel (#panic in its shadow root) for what goes wrong inside it.
      var root = player.shadowRoot;
      if (root) {
        // Ruffle's notice about a software renderer is English, lies over the tutorial at the first
        // mouse move and asks for what the viewer cannot change: the page goes without it.
        var notice = root.getElementById("hardware-acceleration-modal");
        if (notice) notice.remove();
        var watch = new MutationObserver(function () {
          if (root.getElementById("panic")) {
            watch.disconnect();
            panicked();
          }
        });
        watch.observe(root, { childList: true, subtree: true });
      }
      var sound = null; // the movie's sound, once its bytes are in
      player.addEventListener("loadeddata", function () {
        if (!real || failed) return;
        // The first frame is drawn on the next frames of the page: the progress gives way then,
        // and where the browser holds sound, the sound button comes over the picture.
        requestAnimationFrame(function () {
          requestAnimationFrame(function () {
            progress.hidden = true;
            sound.then(function (kind) {
              var live = liveContexts();
              var stillHeld = held && (!live.length || live.some(function (c) { return c.state !== "running"; }));
              if (!failed && kind !== "none" && stillHeld) offerSound(kind, player);
            });
          });
        });
      });
      var api = player.ruffle();
      // The real movie only once the empty one has its instance: two loads at once would leave
      // two instances on the stage.
      var started = api.load({ data: EMPTY_MOVIE, swfFileName: "empty.swf" }).catch(panicked);
      Promise.all([movie, started]).then(function (results) {
        var bytes = results[0];
        if (failed) return;
        var sig = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
        if (bytes.length < 8 || ["FWS", "CWS", "ZWS"].indexOf(sig) < 0) {
          fail("教程已经下载，但它不是 Flash 影片（SWF），无法播放。\n" + url.href);
          return;
        }
        real = true;
        sound = soundOf(bytes);
        api.load({ data: bytes, swfFileName: fileName(url), base: url.href }).catch(panicked);
      }, function () {});
    }, function () {
      if (!componentFailure) noteComponentFailure("ruffle/ruffle.js", null);
      failed = true;
      componentMessage();
    });
  }

  var address = new URLSearchParams(location.search).get("movie");
  if (address === null || address.trim() === "") {
    show("没有指定要播放的教程：本页的网址中缺少 movie 参数。请在 Jorvane 的播放窗口中点击“在浏览器中播放”。");
    return;
  }
  var hosts = allowedHosts();
  var why = refusal(address, hosts);
  if (why) {
    show("不能播放这个地址：" + address + "\n" + why);
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    show("这个浏览器不支持 WebAssembly，无法播放教程。请使用最新版的 Edge、Chrome、Firefox 或 Safari。");
    return;
  }
  play(new URL(address), hosts);
})();
