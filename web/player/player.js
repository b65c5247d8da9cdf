// The tutorial player: plays the Flash movie given as ?movie=URL with Ruffle, which lives in
// ruffle/ beside this page. Only absolute http and https addresses on the hosts named by the
// page's "movie-hosts" are played; any other address is refused before a request is made, and
// Ruffle itself is fetched only for an address that will be played.
"use strict";

(function () {
  var stage = document.getElementById("stage");
  var message = document.getElementById("message");

  function show(text) {
    stage.textContent = "";
    message.textContent = text;
    message.hidden = false;
  }

  // The page's list: "host" allows any port, "host:port" that port only.
  function allowedHosts() {
    var meta = document.querySelector('meta[name="movie-hosts"]');
    var list = [];
    (meta ? meta.content : "").split(",").forEach(function (item) {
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
    var port = portOf(url);
    var allowed = hosts.some(function (h) {
      return h.host === url.hostname && (h.port === null || h.port === port);
    });
    if (!allowed) {
      var names = hosts.map(function (h) { return h.port ? h.host + ":" + h.port : h.host; });
      return "本页只播放这些主机上的教程：" + (names.join("、") || "（无）") +
             "；这个地址的主机是 " + url.hostname + "，端口 " + port + "。";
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

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }

  // Ruffle tells only that a load failed; the browser tells a little more to a request of our own,
  // made only after the failure.
  function whyNotLoaded(href) {
    return fetch(href, { cache: "no-store" }).then(function (response) {
      if (response.body) response.body.cancel();
      if (response.status === 404) return "服务器上没有这个文件（HTTP 404）。";
      if (!response.ok) return "服务器回答了错误（HTTP " + response.status + "）。";
      return "文件已经下载（HTTP " + response.status + "），但播放组件无法播放它。";
    }, function () {
      // Unreadable to this page: an opaque request shows whether the server answers at all.
      return fetch(href, { mode: "no-cors", cache: "no-store" }).then(function () {
        return "影片所在的服务器不允许本页读取它：它的回答缺少 Access-Control-Allow-Origin 头。";
      }, function () {
        return "连接不上影片所在的服务器，请检查网络后刷新本页。";
      });
    });
  }

  function play(url) {
    document.title = "正在播放：" + fileName(url);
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
      warnOnUnsupportedContent: false
    };
    loadScript("ruffle/ruffle.js").then(function () {
      var player = window.RufflePlayer.newest().createPlayer();
      stage.appendChild(player);
      var failed = false;
      var fail = function () {
        if (failed) return;
        failed = true;
        whyNotLoaded(url.href).then(function (why) {
          show("教程没有加载成功：" + why + "\n" + url.href);
        });
      };
      // A movie that cannot be fetched does not reject Ruffle's load promise: Ruffle replaces its
      // picture by its own error panel (#panic in its shadow root), which is what is watched for.
      var root = player.shadowRoot;
      if (root) {
        var watch = new MutationObserver(function () {
          if (root.getElementById("panic")) {
            watch.disconnect();
            fail();
          }
        });
        watch.observe(root, { childList: true, subtree: true });
      }
      player.ruffle().load({ url: url.href }).catch(fail);
    }, function () {
      show("播放组件没有加载成功，请稍后刷新本页。");
    });
  }

  var address = new URLSearchParams(location.search).get("movie");
  if (address === null || address.trim() === "") {
    show("没有指定要播放的教程：本页的网址中缺少 movie 参数。请在 Jorvane 的播放窗口中点击“在浏览器中播放”。");
    return;
  }
  var why = refusal(address, allowedHosts());
  if (why) {
    show("不能播放这个地址：" + address + "\n" + why);
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    show("这个浏览器不支持 WebAssembly，无法播放教程。请使用最新版的 Edge、Chrome、Firefox 或 Safari。");
    return;
  }
  play(new URL(address));
})();
