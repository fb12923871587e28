#include "game/script.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <set>

#include <fmt/format.h>

#include "game/escape.h"
#include "game/script_steps.h"
#include "platform/engine/log.h"

namespace duckhouse {
namespace {

using nlohmann::json;

// Seconds/frame time can land a hair below a whole number through rounding (0.3 / 0.1 is
// 2.9999999999999996); such a step belongs to that whole frame, not the next.
constexpr double kFrameTolerance = 1e-9;

std::map<std::string, ScriptStepHandler, std::less<>>& Table() {
  static std::map<std::string, ScriptStepHandler, std::less<>> table = [] {
    std::map<std::string, ScriptStepHandler, std::less<>> t;
    for (ScriptStepHandler& h : BuiltInSteps()) {
      std::string name = h.name;
      t.insert_or_assign(std::move(name), std::move(h));
    }
    return t;
  }();
  return table;
}

struct ParsedLine {
  json value;
  bool duplicate = false;
  std::string duplicateName;
  std::string error;  // not JSON
};

// Parses one line, noting a member name repeated within one object: the JSON reader keeps
// only the last of them, which would silently drop part of the step.
ParsedLine ParseLine(const std::string& text) {
  ParsedLine out;
  std::vector<std::set<std::string>> open;
  auto callback = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
            !out.duplicate) {
          out.duplicate = true;
          out.duplicateName = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    out.value = json::parse(text, callback);
  } catch (const json::exception& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
      what.erase(0, close + 2);
    out.error = what;
  }
  return out;
}

std::string Quoted(std::string_view name) {
  return fmt::format("\"{}\"", name);
}

std::string QuotedList(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ", ";
    out += Quoted(n);
  }
  return out;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

struct StepTime {
  StepClock clock;
  double at;
  std::uint64_t frame;
};

// An error message as printed, one per line: control characters that the script's texts
// brought in are escaped, and a message grown long by a long name keeps its head and tail.
std::string OneLine(std::string_view message) {
  const std::string out = duckhouse::EscapeControlCharacters(message);
  constexpr std::size_t kKeep = 160;
  if (out.size() <= 2 * kKeep + 5) return out;
  // Cut between UTF-8 characters, never inside one.
  auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80;
  };
  std::size_t head = kKeep;
  while (head > 0 && continuation(head))
    --head;
  std::size_t tail = out.size() - kKeep;
  while (tail < out.size() && continuation(tail))
    ++tail;
  return out.substr(0, head) + " ... " + out.substr(tail);
}

// A value as shown in an error message: its JSON text, cut short when long.
std::string Brief(const json& value) {
  std::string text = value.dump();
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

// Reads the step's time member; returns an error text, or fills `time`.
std::string ReadTime(const json& step, double frameTime, StepTime& time) {
  const bool hasFrame = step.contains("frame");
  const bool hasT = step.contains("t");
  if (hasFrame && hasT) return "has both \"frame\" and \"t\": give one time";
  if (!hasFrame && !hasT) return "has no time: give \"frame\" (frames) or \"t\" (seconds)";
  if (hasFrame) {
    const json& f = step["frame"];
    // A whole number written past what an integer holds (1e23) is read as a float.
    if (f.is_number_float() && std::isfinite(f.get<double>()) && f.get<double>() >= 0 &&
        std::floor(f.get<double>()) == f.get<double>() &&
        f.get<double>() > static_cast<double>(kMaxStepFrame)) {
      return fmt::format("\"frame\" is too large (at most {})", kMaxStepFrame);
    }
    if (!f.is_number_integer() || (!f.is_number_unsigned() && f.get<std::int64_t>() < 0)) {
      return fmt::format("\"frame\" must be a whole number of frames, not negative (got {})",
                         Brief(f));
    }
    const auto n = f.get<std::uint64_t>();
    if (n > kMaxStepFrame) return fmt::format("\"frame\" is too large (at most {})", kMaxStepFrame);
    time = {StepClock::Frame, static_cast<double>(n), n};
    return {};
  }
  const json& t = step["t"];
  if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0) {
    return fmt::format("\"t\" must be a number of seconds, not negative (got {})", Brief(t));
  }
  const double seconds = t.get<double>();
  const std::optional<std::uint64_t> frame = FrameForSeconds(seconds, frameTime);
  if (!frame) return fmt::format("\"t\" is too large ({})", Brief(t));
  time = {StepClock::Seconds, seconds, *frame};
  return {};
}

std::string FormatTime(const StepTime& time) {
  if (time.clock == StepClock::Frame) return fmt::format("frame {}", time.frame);
  return fmt::format("t {} (frame {})", time.at, time.frame);
}

}  // namespace

void StepContext::Fail(std::string message) {
  platform::Log::Error(fmt::format("script line {}: {}", line, message));
  failures.push_back(std::move(message));
}

bool ScriptSteps::Register(ScriptStepHandler handler) {
  auto& table = Table();
  auto it = table.find(handler.name);
  if (it != table.end()) {
    // Assign in place so that pointers handed out by Find stay valid.
    it->second = std::move(handler);
  } else {
    std::string name = handler.name;
    table.emplace(std::move(name), std::move(handler));
  }
  return true;
}

const ScriptStepHandler* ScriptSteps::Find(std::string_view name) {
  auto& table = Table();
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptSteps::Names() {
  std::vector<std::string> names;
  for (const auto& [name, handler] : Table())
    names.push_back(name);
  return names;
}

std::optional<std::uint64_t> FrameForSeconds(double seconds, double frameTime) {
  if (!(frameTime > 0) || !(seconds >= 0) || !std::isfinite(seconds)) return std::nullopt;
  const double frames = std::ceil(seconds / frameTime - kFrameTolerance);
  if (!(frames <= static_cast<double>(kMaxStepFrame))) return std::nullopt;
  return frames <= 0 ? 0 : static_cast<std::uint64_t>(frames);
}

Script ParseScript(std::istream& in, double frameTime, const StepCheck& check) {
  Script script;
  std::string text;
  int line = 0;
  // The latest step whose time could be read, for the time-order rule.
  std::optional<StepTime> previous;
  int previousLine = 0;
  std::optional<double> lastOfClock[2];
  int lastOfClockLine[2] = {0, 0};

  while (std::getline(in, text)) {
    ++line;
    if (IsBlank(text)) continue;
    auto fail = [&](const std::string& message) {
      script.errors.push_back({line, OneLine(message)});
    };

    ParsedLine parsed = ParseLine(text);
    if (!parsed.error.empty()) {
      fail("not JSON: " + parsed.error);
      continue;
    }
    const json& step = parsed.value;
    if (!step.is_object()) {
      fail(fmt::format("a step must be a JSON object, not {}", step.type_name()));
      continue;
    }
    if (parsed.duplicate) {
      fail(fmt::format("member {} is given twice", Quoted(parsed.duplicateName)));
      continue;
    }

    StepTime time{};
    if (std::string error = ReadTime(step, frameTime, time); !error.empty()) {
      fail("step " + error);
    } else {
      const int clock = time.clock == StepClock::Frame ? 0 : 1;
      if (previous && time.frame < previous->frame) {
        fail(fmt::format("out of time order: {} comes before {} on line {}", FormatTime(time),
                         FormatTime(*previous), previousLine));
      } else if (lastOfClock[clock] && time.at < *lastOfClock[clock]) {
        fail(fmt::format("out of time order: {} comes before {} {} on line {}", FormatTime(time),
                         clock == 0 ? "frame" : "t", *lastOfClock[clock], lastOfClockLine[clock]));
      }
      // Later steps are compared with this one even when it is out of order itself, so one
      // misplaced line gives one error rather than one for each line after it.
      previous = time;
      previousLine = line;
      lastOfClock[clock] = time.at;
      lastOfClockLine[clock] = line;
    }

    std::vector<std::string> actions;
    std::vector<std::string> others;
    for (const auto& [name, value] : step.items()) {
      if (name == "frame" || name == "t") continue;
      (ScriptSteps::Find(name) ? actions : others).push_back(name);
    }
    if (actions.empty()) {
      if (others.empty()) {
        fail("step has no action (one of " + QuotedList(ScriptSteps::Names()) + ")");
      } else {
        fail(fmt::format("unknown step {}", QuotedList(others)));
      }
      continue;
    }
    if (actions.size() > 1) {
      fail("step has more than one action: " + QuotedList(actions));
      continue;
    }
    const ScriptStepHandler* handler = ScriptSteps::Find(actions.front());
    std::vector<std::string> unexpected;
    for (const auto& name : others) {
      if (std::find(handler->extraMembers.begin(), handler->extraMembers.end(), name) ==
          handler->extraMembers.end()) {
        unexpected.push_back(name);
      }
    }
    if (!unexpected.empty()) {
      fail(fmt::format("unexpected member{} {} in a \"{}\" step", unexpected.size() > 1 ? "s" : "",
                       QuotedList(unexpected), handler->name));
      continue;
    }
    if (handler->validate) {
      if (std::string error = handler->validate(step, check); !error.empty()) {
        fail(fmt::format("\"{}\" step: {}", handler->name, error));
        continue;
      }
    }
    if (!handler->apply) {
      fail(fmt::format("the \"{}\" step is not available yet", handler->name));
      continue;
    }
    if (script.errors.empty() || script.errors.back().line != line) {
      script.steps.push_back({line, time.clock, time.at, time.frame, handler->name, step, handler});
    }
  }
  if (in.bad()) script.errors.push_back({line, "the script could not be read"});
  if (!script.errors.empty()) script.steps.clear();
  return script;
}

}  // namespace duckhouse
