// The value-tree source (settings store, command arguments) and the codec of
// fields kept as free-form JSON.

#include "json/json.hpp"

namespace quorvane::json {

namespace {

// Builds a boost::json::value from events.
class ValueFrame final : public Frame {
public:
    // `target` must already hold an empty array or object, since the other methods look at its
    // kind to decide where values go. It is borrowed and must outlive the frame.
    explicit ValueFrame(boost::json::value* target) : target_(target) {}
    bool on_key(Reader&, std::string_view key) override {
        // Indexing inserts a null member for a new key and finds the existing one for a repeated
        // key, so the last duplicate wins: `{"a":1,"a":2}` ends with `a` as 2.
        pending_ = &target_->as_object()[boost::json::string_view(key.data(), key.size())];
        return true;
    }
    bool on_value(Reader& r, const Event& e) override {
        boost::json::value* slot;
        if (target_->is_array()) {
            target_->as_array().emplace_back(nullptr);
            // The address is taken after the append, because growing the array can move its
            // elements.
            slot = &target_->as_array().back();
        } else {
            slot = pending_;
        }
        // A nested container pushes its own frame aimed at this slot. The slot stays put
        // meanwhile, as the parent gains nothing more until the nested value has ended.
        return Codec<boost::json::value>::read(r, e, *slot);
    }
    bool on_end(Reader&) override { return true; }

private:
    boost::json::value* target_;
    boost::json::value* pending_ = nullptr;
};

} // namespace

bool Codec<boost::json::value>::read(Reader& r, const Event& e, boost::json::value& out) {
    switch (e.kind) {
    // The empty container is assigned before the push because the new frame writes straight into
    // `out`. Scalars are complete at once and need no frame.
    case Event::Object: out = boost::json::object(); return r.push<ValueFrame>(&out);
    case Event::Array: out = boost::json::array(); return r.push<ValueFrame>(&out);
    // The text is copied, which matters because the event's view may point into a scratch buffer
    // that the text source reuses.
    case Event::String: out = boost::json::string(boost::json::string_view(e.text.data(), e.text.size())); return true;
    case Event::Int64: out = e.i; return true;
    case Event::Uint64: out = e.u; return true;
    case Event::Double: out = e.d; return true;
    case Event::Bool: out = e.b; return true;
    case Event::Null: out = nullptr; return true;
    }
    return true;
}

// Replays a tree as the same sequence of events the text source would send: container start,
// contents, then `end`. A refusal unwinds the whole walk at once, and `err` is written just on
// failure.
bool feed_value(Reader& r, const boost::json::value& v, ReadError& err) {
    // Recursive walk: values come from parsers with their own depth limit.
    struct Walk {
        Reader& r;
        bool operator()(const boost::json::value& v) {
            Event e;
            switch (v.kind()) {
            case boost::json::kind::null: e.kind = Event::Null; return r.value(e);
            case boost::json::kind::bool_: e.kind = Event::Bool; e.b = v.get_bool(); return r.value(e);
            case boost::json::kind::int64: e.kind = Event::Int64; e.i = v.get_int64(); return r.value(e);
            case boost::json::kind::uint64: e.kind = Event::Uint64; e.u = v.get_uint64(); return r.value(e);
            case boost::json::kind::double_: e.kind = Event::Double; e.d = v.get_double(); return r.value(e);
            case boost::json::kind::string: {
                const auto& s = v.get_string();
                e.kind = Event::String;
                e.text = std::string_view(s.data(), s.size());
                return r.value(e);
            }
            case boost::json::kind::array:
                e.kind = Event::Array;
                // Unlike an object's event, an array's carries its element count: `[7,8,9]` sends
                // `e.u` as 3, with `e.b` set.
                e.u = v.get_array().size();
                e.b = true;
                if (!r.value(e)) return false;
                for (const auto& x : v.get_array())
                    if (!(*this)(x)) return false;
                return r.end();
            case boost::json::kind::object:
                e.kind = Event::Object;
                if (!r.value(e)) return false;
                for (const auto& kv : v.get_object()) {
                    if (!r.key(std::string_view(kv.key().data(), kv.key().size()))) return false;
                    if (!(*this)(kv.value())) return false;
                }
                return r.end();
            }
            return false;
        }
    };
    if (Walk{r}(v)) return true;
    // The generic text covers a walk that stopped without the reader recording an error. No
    // position is given, as a tree has no lines or columns.
    err.message = r.failed() ? r.error() : std::string("invalid value");
    err.has_position = false;
    return false;
}

} // namespace quorvane::json
