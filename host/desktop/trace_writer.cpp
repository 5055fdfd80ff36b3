/*
 * Turns events into one-line JSON objects and hands each to the sink. An event method checks
 * closed_, calls begin() to reset line_ and stamp the time and event name, chains key() with a
 * value call for each member, and ends with emit(), which adds the closing brace. The line is one
 * reused buffer, so it must be emitted before the next begins. quit() writes the last line and
 * sets closed_, after which events are dropped.
 */
#include "host/desktop/trace_writer.hpp"

#include <jansson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/text_excerpt.hpp"

namespace desktop {
namespace {

// Text that is not UTF-8 (a log line naming a file, say) still belongs in the trace: each bad
// byte becomes U+FFFD.
json_t* text(std::string_view s) {
  // Jansson returns null for text that is not valid UTF-8; only then is the text mended piece by
  // piece.
  if (json_t* j = json_stringn(s.data(), s.size())) return j;
  std::string clean;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte gives 0.
    const std::size_t length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
    // The lead byte alone proves nothing, so Jansson judges the whole sequence. The size test
    // keeps a character cut off at the end from being read past it.
    json_t* probe = length && i + length <= s.size() ? json_stringn(s.data() + i, length) : nullptr;
    if (probe) {
      json_decref(probe);
      clean.append(s.substr(i, length));
      i += length;
    } else {
      clean += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a good character right after a bad lead byte survives.
      ++i;
    }
  }
  json_t* j = json_stringn(clean.data(), clean.size());
  return j ? j : json_string("");
}

// A host message's values as the trace shows them: every string in it cut like the message's
// text, so a megabyte parameter does not make a megabyte line. A new reference.
json_t* withShortStrings(json_t* value) {
  if (json_is_string(value) && json_string_length(value) > eng::kExcerptBytes) {
    const std::string cut =
        eng::excerpt(std::string_view(json_string_value(value), json_string_length(value)));
    return json_stringn(cut.data(), cut.size());
  }
  if (json_is_object(value)) {
    json_t* copy = json_object();
    const char* key;
    json_t* member;
    json_object_foreach(value, key, member) {
      // The _new call takes over the reference the recursion returns, so nothing is released here.
      json_object_set_new(copy, key, withShortStrings(member));
    }
    return copy;
  }
  if (json_is_array(value)) {
    json_t* copy = json_array();
    std::size_t i;
    json_t* item;
    json_array_foreach(value, i, item) {
      json_array_append_new(copy, withShortStrings(item));
    }
    return copy;
  }
  // Numbers, booleans, null and short strings are shared with the source, not copied. The added
  // reference lets the caller release each result in the same way.
  return json_incref(value);
}

// Game time to the microsecond; positions and volumes to a thousandth.
constexpr int kTimeDigits = 6;
constexpr int kPointDigits = 3;
// Indexed by the number of decimals, so decimal() takes 0 to 6 digits.
constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

const char* phaseName(eng::TouchPhase phase) {
  switch (phase) {
    case eng::TouchPhase::Began:
      return "began";
    case eng::TouchPhase::Moved:
      return "moved";
    case eng::TouchPhase::Ended:
      return "ended";
    case eng::TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

const char* keyName(eng::KeyCode key) {
  switch (key) {
    case eng::KeyCode::Back:
      return "back";
    case eng::KeyCode::Backspace:
      return "backspace";
    case eng::KeyCode::Enter:
      return "enter";
    case eng::KeyCode::Space:
      return "space";
    case eng::KeyCode::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace

// One trace line being written. Numbers go straight to text (the trace is written often
// enough for float formatting to matter); strings and host objects are escaped by Jansson.
struct TraceWriter::Line {
  // Reused from line to line; begin() overwrites what the last one left.
  std::string out;

  // Leaves the object open. As "t" and "ev" are already in it, key() can put a comma before each
  // name without checking.
  void begin(double t, const char* event) {
    out.assign("{\"t\":");
    decimal(t, kTimeDigits);
    out += ",\"ev\":\"";
    out += event;
    out += '"';
  }
  // The name goes out unescaped, so it must be a plain literal.
  Line& key(const char* name) {
    out += ",\"";
    out += name;
    out += "\":";
    return *this;
  }
  // Rounded to `digits` decimals by integer arithmetic (the trace is written often enough for
  // float formatting to show), trailing zeros dropped, always with a point: 2.0, 0.3, -12.125.
  Line& decimal(double value, int digits) {
    // JSON has no inf or nan.
    if (!std::isfinite(value)) value = 0;
    const double scale = kPowersOfTen[digits];
    // Below 9e15, which is under 2^53, a double holds whole numbers exactly and the scaled value
    // fits a long long. Larger values go out in their shortest form, which may carry an exponent.
    if (std::fabs(value) * scale >= 9e15) {
      char buffer[64];
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
      return *this;
    }
    // With 3 digits, -12.125 becomes -12125: a minus, then 12125 / 1000 = 12 and 12125 % 1000 =
    // 125. The sign comes from the rounded number, so -0.0001 prints as 0.0, not -0.0.
    long long scaled = std::llround(value * scale);
    if (scaled < 0) {
      out += '-';
      scaled = -scaled;
    }
    const long long unit = static_cast<long long>(scale);
    integer(scaled / unit);
    long long fraction = scaled % unit;
    out += '.';
    if (fraction == 0) {
      out += '0';
      return *this;
    }
    // Filled from the last digit back, which keeps leading zeros: 2.05 with 3 digits has the
    // fraction 50, stored as "050" and cut to "05".
    char digitsText[8];
    for (int i = digits - 1; i >= 0; --i, fraction /= 10)
      digitsText[i] = static_cast<char>('0' + fraction % 10);
    // The fraction is not zero here, so the trimming stops at a digit before it runs out of them.
    int used = digits;
    while (digitsText[used - 1] == '0') --used;
    out.append(digitsText, static_cast<std::size_t>(used));
    return *this;
  }
  Line& real(float value) { return decimal(value, kPointDigits); }
  Line& integer(long long value) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    return *this;
  }
  Line& boolean(bool value) {
    out += value ? "true" : "false";
    return *this;
  }
  // A plain ASCII word the writer itself chose.
  Line& word(const char* value) {
    out += '"';
    out += value;
    out += '"';
    return *this;
  }
  // Only borrows the value; the caller still releases it. A null pointer or a failed dump is
  // written as null, so the line stays valid JSON. JSON_ENCODE_ANY allows a bare string or number
  // at the top.
  Line& json(json_t* value) {
    if (char* dumped = value
                           ? json_dumps(value, JSON_COMPACT | JSON_ENCODE_ANY | JSON_PRESERVE_ORDER)
                           : nullptr) {
      out += dumped;
      std::free(dumped);
    } else {
      out += "null";
    }
    return *this;
  }
  Line& string(std::string_view value) {
    json_t* j = text(value);
    json(j);
    json_decref(j);
    return *this;
  }
  // A value of a host message, its strings cut.
  Line& hostValue(json_t* value) {
    json_t* shown = withShortStrings(value);
    json(shown);
    json_decref(shown);
    return *this;
  }
};

TraceWriter::TraceWriter(Sink sink, Clock clock)
    : sink_(std::move(sink)), clock_(std::move(clock)), line_(std::make_unique<Line>()) {}

TraceWriter::~TraceWriter() = default;

TraceWriter::Line& TraceWriter::begin(const char* event) {
  // Without a clock the time reads 0.0.
  line_->begin(clock_ ? clock_() : 0.0, event);
  return *line_;
}

void TraceWriter::emit() {
  if (closed_) return;
  line_->out += '}';
  sink_(line_->out);
}

void TraceWriter::hostOut(const std::string& json) {
  if (closed_) return;
  Line& l = begin("host.out");
  // The excerpt may end in the middle of the message, so it is written as a string, while name and
  // params are taken from the whole message.
  l.key("json").string(eng::excerpt(json));
  // A message that does not parse still gets its line, without name and params. json_object_get
  // lends its result, so releasing root is enough, and it gives null when root is not an object.
  if (json_t* root = json_loadb(json.data(), json.size(), 0, nullptr)) {
    if (json_t* name = json_object_get(root, "calling_method_name")) l.key("name").hostValue(name);
    if (json_t* params = json_object_get(root, "calling_method_params"))
      l.key("params").hostValue(params);
    json_decref(root);
  }
  emit();
}

void TraceWriter::hostIn(const std::string& json) {
  if (closed_) return;
  begin("host.in").key("json").string(eng::excerpt(json));
  emit();
}

void TraceWriter::sceneEnter(const std::string& screen) {
  if (closed_) return;
  begin("scene.enter").key("screen").string(screen);
  emit();
}

void TraceWriter::sceneReady(const std::string& screen) {
  if (closed_) return;
  begin("scene.ready").key("screen").string(screen);
  emit();
}

void TraceWriter::audio(const eng::AudioRequest& r) {
  using Kind = eng::AudioRequest::Kind;
  if (closed_) return;
  switch (r.kind) {
    case Kind::Music:
      begin("music").key("file").string(r.file).key("loop").boolean(r.loop);
      return emit();
    case Kind::MusicVolume:
      begin("music.volume").key("volume").real(r.volume);
      return emit();
    case Kind::Effect:
      begin("effect").key("file").string(r.file).key("loop").boolean(r.loop);
      return emit();
    case Kind::StopAllEffects:
      begin("effects.stop");
      return emit();
    default:
      // No begin() has run on this path, so emit() would add a brace to the previous line and send
      // it again.
      return;  // the log line that came before says it
  }
}

void TraceWriter::set(const std::string& key, const eng::SettingValue& value) {
  if (closed_) return;
  Line& l = begin("set").key("key").string(key).key("value");
  // The value keeps its own JSON type: true, 5 or "5". What is neither bool nor int32 must be a
  // string, or std::get throws.
  if (const bool* b = std::get_if<bool>(&value))
    l.boolean(*b);
  else if (const std::int32_t* i = std::get_if<std::int32_t>(&value))
    l.integer(*i);
  else
    l.string(std::get<std::string>(value));
  emit();
}

void TraceWriter::url(const std::string& url) {
  if (closed_) return;
  begin("url").key("url").string(url);
  emit();
}

void TraceWriter::capture(const std::string& file, bool ok) {
  if (closed_) return;
  begin("capture").key("file").string(file).key("ok").boolean(ok);
  emit();
}

void TraceWriter::log(std::string_view text) {
  if (closed_) return;
  begin("log").key("text").string(text);
  emit();
}

void TraceWriter::touch(eng::TouchPhase phase, eng::Vec2 p) {
  if (closed_) return;
  begin("touch").key("phase").word(phaseName(phase)).key("x").real(p.x).key("y").real(p.y);
  emit();
}

void TraceWriter::key(eng::KeyCode key) {
  if (closed_) return;
  begin("key").key("key").word(keyName(key));
  emit();
}

void TraceWriter::quit(int status) {
  if (closed_) return;
  begin("quit").key("status").integer(status);
  emit();
  // Set after emit(), which would drop the line otherwise.
  closed_ = true;
}

}  // namespace desktop
