// The movie's address: the page's list of hosts, and whether an address may be played.

export function meta(name) {
  const element = document.querySelector('meta[name="' + name + '"]');
  return element ? element.content.trim() : "";
}

// The page's list: "host" allows any port, "host:port" that port only.
export function allowedHosts() {
  const list = [];
  meta("movie-hosts").split(",").forEach((entry) => {
    const item = entry.trim().toLowerCase();
    if (!item) return;
    const colon = item.lastIndexOf(":");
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

export function onAllowedHost(url, hosts) {
  const port = portOf(url);
  return hosts.some((h) => h.host === url.hostname && (h.port === null || h.port === port));
}

// Why an address cannot be played, or "" when it can.
export function refusal(address, hosts) {
  let url;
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
    const names = hosts.map((h) => (h.port ? h.host + ":" + h.port : h.host));
    return "本页只播放这些主机上的教程：" + (names.join("、") || "（无）") +
           "；这个地址的主机是 " + url.hostname + "，端口 " + portOf(url) + "。";
  }
  if (location.protocol === "https:" && url.protocol === "http:") {
    return "本页是 https 网页，浏览器不允许它读取 http 地址上的影片（混合内容）。" +
           "发布者需要用 https 提供影片，或者用 http 提供本页。";
  }
  return "";
}

export function fileName(url) {
  let last = url.pathname.split("/").pop();
  try {
    last = decodeURIComponent(last);
  } catch (e) {
    // a malformed escape: show it as it stands
  }
  return last || url.hostname;
}
