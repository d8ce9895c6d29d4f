#pragma once
// The main page driven through WebDriver: waiting on page conditions,
// in-page moves, clicks and real key presses.

#include "e2e_support.hpp"

namespace e2e {

// The page, driven through WebDriver.
struct Page {
    Session& s;

    // Waits until `condition` (a page expression) holds, then gives `result`;
    // null after 20 s.
    json::value wait(const std::string& condition, const std::string& result = "true") {
        return s.execute_async("const done = arguments[arguments.length - 1]; const t0 = Date.now();"
                               "const $ = (q) => document.querySelector(q); const $$ = (q) => [...document.querySelectorAll(q)];"
                               "const text = (q) => $(q)?.textContent ?? null;"
                               "const byText = (q, t) => $$(q).find(e => e.textContent.trim() === t);"
                               "(function poll() { try { if (" + condition + ") return done(" + result + "); } catch (e) {}"
                               " if (Date.now() - t0 > 20000) return done(null); setTimeout(poll, 100); })();");
    }
    bool until(const std::string& condition) {
        auto r = wait(condition);
        return r.is_bool() && r.as_bool();
    }
    std::string where() { return std::string(s.execute("return location.pathname + location.search;").as_string()); }
    // An in-page move, as a link would make it.
    void go(const std::string& path) {
        s.execute("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate')); return null;",
                  json::array{json::value(path)});
    }
    void click(const std::string& selector) {
        s.execute("document.querySelector(arguments[0]).click(); return null;", json::array{json::value(selector)});
    }
    void click_button(const std::string& name) {
        s.execute("[...document.querySelectorAll('button')].find(b => b.getAttribute('aria-label') === arguments[0]"
                  " || b.textContent.trim() === arguments[0]).click(); return null;",
                  json::array{json::value(name)});
    }
    // Real key presses into the element.
    void type(const std::string& selector, const std::string& text) {
        auto el = s.call(boost::beast::http::verb::post, "/element",
                         json::object{{"using", "css selector"}, {"value", selector}});
        const std::string id(el.as_object().begin()->value().as_string());
        s.call(boost::beast::http::verb::post, "/element/" + id + "/value", json::object{{"text", text}});
    }
    json::value js(const std::string& body) { return s.execute(body); }
};

// True once `check` holds, false after 20 s.
template <class F> inline bool eventually(F check) {
    for (int i = 0; i < 200; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

} // namespace e2e
