/*
 * Stores a JSON value as a tagged union, in which kind_ tells the live member, and writes such
 * values as compact text. The factories build values in canonical form: non-negative integers as
 * Uint, non-finite doubles as null, object members sorted and unique. find(), operator== and the
 * writer lean on that form instead of checking it again. Strings and containers are constructed
 * and destroyed by hand, so kind_ and the live member have to change together. Copying, comparing,
 * releasing and writing keep pending containers in vectors, which lets deep nesting cost heap
 * rather than call stack.
 */
#include "utils/json/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::json {

// Arrays of values are converted to JavaScript in bulk: keep an element within 40 bytes.
static_assert(sizeof(Value) <= 40);

namespace {

// Shared fallbacks for the accessors, never destroyed so that they outlive every caller.
const std::string& empty_string() {
  static const std::string* const empty = new std::string();
  return *empty;
}
const Array& empty_array() {
  static const Array* const empty = new Array();
  return *empty;
}
const Object& empty_object() {
  static const Object* const empty = new Object();
  return *empty;
}

// Objects of a handful of members are the rule in build profiles; for them a plain insertion
// sort beats std::stable_sort, which first allocates a buffer.
constexpr std::size_t kInsertionSortLimit = 16;

// Orders members by key and keeps equal keys in input order on both paths; object() needs that
// stability to find the last duplicate.
void sort_members(std::vector<Member>& members) {
  if (members.size() > kInsertionSortLimit) {
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    return;
  }
  for (std::size_t i = 1; i < members.size(); ++i) {
    // A member already in place costs one comparison. The strict comparison also leaves an equal
    // key behind its earlier twin.
    if (!(members[i].first < members[i - 1].first)) continue;
    // The member is lifted out, larger keys shift one slot right, and it drops into the gap. For
    // keys a, c, b the c moves to slot 2 and b lands in slot 1.
    Member moving = std::move(members[i]);
    std::size_t j = i;
    while (j > 0 && moving.first < members[j - 1].first) {
      members[j] = std::move(members[j - 1]);
      --j;
    }
    members[j] = std::move(moving);
  }
}

// Copies unescaped stretches in one append each: run marks the first byte not yet written, and
// only a byte needing an escape ends the stretch.
void write_string(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const char* run = s.data();
  const char* const end = s.data() + s.size();
  for (const char* p = run; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // The cast to unsigned char matters here: bytes of multi-byte UTF-8 characters are 0x80 or
    // more and pass through, while as a signed char they would compare below 0x20.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    run = p + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(run, end);
  out += '"';
}

// Values built by callers may hold any bytes; the text written is always well-formed UTF-8.
void write_text(std::string_view s, std::string& out) {
  if (unicode::is_valid_utf8(s)) {
    write_string(s, out);
  } else {
    write_string(unicode::to_valid_utf8(s), out);
  }
}

void write_double(double d, std::string& out) {
  char buffer[32];
  // Without a format argument to_chars picks the shortest text that reads back exactly, at most 24
  // characters for a double, so 32 bytes are enough. Infinity and NaN do not get here, because
  // number() turns them into null.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out += text;
  // "5" would read back as the integer 5, a different value; "1e+16" already reads as a double.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

template <typename Integer>
void write_integer(Integer i, std::string& out) {
  // The longest 64-bit integers, such as -9223372036854775808, take 20 characters.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
  out.append(buffer, result.ptr);
}

void write_scalar(const Value& value, std::string& out) {
  switch (value.kind()) {
    case Value::Kind::Bool:
      out += value.as_bool() ? "true" : "false";
      break;
    case Value::Kind::Int:
      write_integer(value.as_int(), out);
      break;
    case Value::Kind::Uint:
      write_integer(value.as_uint(), out);
      break;
    case Value::Kind::Double:
      write_double(value.as_double(), out);
      break;
    case Value::Kind::String:
      write_text(value.as_string(), out);
      break;
    default:
      out += "null";
  }
}

// Expects a container; a scalar would count as an empty object and give 0.
std::size_t size_of(const Value& value) {
  return value.is_array() ? value.as_array().size() : value.as_object().size();
}

// Writes with the open containers on an explicit stack, so that any depth takes bounded stack.
void write(const Value& root, std::string& out) {
  // An open container and the index of its next child to write.
  struct Open {
    const Value* container;
    std::size_t next;
  };
  std::vector<Open> open;
  const Value* value = &root;
  // Each pass writes one scalar or opens one container, then the inner loop looks for the next
  // value. For [1,[]] it writes "[", "1", ",[" and then "]]", as both containers run out of
  // children in the same inner loop.
  while (value != nullptr) {
    if (value->is_array() || value->is_object()) {
      out += value->is_array() ? '[' : '{';
      open.push_back({value, 0});
    } else {
      write_scalar(*value, out);
    }
    value = nullptr;
    while (value == nullptr && !open.empty()) {
      Open& top = open.back();
      // An empty container arrives here with next at 0 and is closed at once, giving [] or {}.
      if (top.next == size_of(*top.container)) {
        out += top.container->is_array() ? ']' : '}';
        open.pop_back();
        continue;
      }
      if (top.next > 0) out += ',';
      if (top.container->is_array()) {
        value = &top.container->as_array()[top.next];
      } else {
        const Member& member = top.container->as_object()[top.next];
        write_text(member.first, out);
        out += ':';
        value = &member.second;
      }
      // The reference top is still valid, because the stack grows only in the next outer pass.
      // Advancing before the child is written makes the parent resume at the following child.
      ++top.next;
    }
  }
}

}  // namespace

Value::Value(const Value& other) : kind_(Kind::Null), uint_(0) {
  // Containers are copied level by level: each one is sized first and its elements filled in
  // later from a work list, so that no depth of nesting recurses.
  std::vector<std::pair<const Value*, Value*>> pending;
  // Copies one value without its nested contents. The target must be null, so that its storage can
  // be built over without destroying anything.
  const auto copy_shallow = [&pending](const Value& from, Value& to) {
    switch (from.kind_) {
      case Kind::String:
        new (&to.string_) std::string(from.string_);
        break;
      case Kind::Array:
        // The vector gets its final size now, filled with nulls, so pointers to its elements can
        // wait in pending without being invalidated by growth.
        new (&to.array_) Array(from.array_.size());
        pending.emplace_back(&from, &to);
        break;
      case Kind::Object:
        new (&to.object_) Object();
        to.object_.reserve(from.object_.size());
        // Keys are copied here in their sorted order, so the later pass fills in only the member
        // values.
        for (const Member& member : from.object_) to.object_.emplace_back(member.first, Value());
        pending.emplace_back(&from, &to);
        break;
      default:
        to.copy_scalar(from);
    }
    // Set for scalars as well, since copy_scalar() leaves the kind alone.
    to.kind_ = from.kind_;
  };
  copy_shallow(other, *this);
  while (!pending.empty()) {
    // Taken by value before the pop, because copy_shallow() may add to pending and move its
    // storage. The order of the work does not matter: each entry fills its own target.
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (from->kind_ == Kind::Array) {
      for (std::size_t i = 0; i < from->array_.size(); ++i) {
        copy_shallow(from->array_[i], to->array_[i]);
      }
    } else {
      for (std::size_t i = 0; i < from->object_.size(); ++i) {
        copy_shallow(from->object_[i].second, to->object_[i].second);
      }
    }
  }
}

Value::Value(Value&& other) noexcept { take(std::move(other)); }

Value& Value::operator=(const Value& other) {
  // The copy is complete before the old contents go, which is what allows the source to be a part
  // of this value.
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  if (kind_ == Kind::Array || kind_ == Kind::Object) {
    // `other` may live inside this value (v = std::move(element of v)): detach it first.
    Value held(std::move(other));
    destroy();
    take(std::move(held));
  } else {
    // A string or scalar holds no nested Value, so the source cannot live inside it and needs no
    // detour through a temporary.
    destroy();
    take(std::move(other));
  }
  return *this;
}

Value::~Value() { destroy(); }

// The storage here must be raw or hold a scalar, as nothing is destroyed first; a live string or
// vector would leak.
void Value::take(Value&& other) noexcept {
  kind_ = other.kind_;
  switch (kind_) {
    case Kind::String:
      new (&string_) std::string(std::move(other.string_));
      // Moving from a string or vector does not end its lifetime. It is destroyed explicitly
      // before the storage of the source is reused for the null state.
      other.string_.~basic_string();
      break;
    case Kind::Array:
      new (&array_) Array(std::move(other.array_));
      other.array_.~vector();
      break;
    case Kind::Object:
      new (&object_) Object(std::move(other.object_));
      other.object_.~vector();
      break;
    default:
      copy_scalar(other);
  }
  other.kind_ = Kind::Null;
  other.uint_ = 0;
}

void Value::copy_scalar(const Value& other) noexcept {
  switch (other.kind_) {
    case Kind::Bool:
      bool_ = other.bool_;
      break;
    case Kind::Int:
      int_ = other.int_;
      break;
    case Kind::Double:
      double_ = other.double_;
      break;
    // Covers Uint and Null, both of which keep uint_ as the live member. The kind is left to the
    // caller.
    default:
      uint_ = other.uint_;
  }
}

// Afterwards kind_ still names the dead member, so the caller has to call take() next or be the
// destructor.
void Value::destroy() noexcept {
  switch (kind_) {
    case Kind::String:
      string_.~basic_string();
      break;
    case Kind::Array:
    case Kind::Object: {
      Array pending;
      // The first walk frees what lies within the recursion limit and leaves the roots of deeper
      // subtrees in pending; the loop then treats each of them as a new top level, starting again
      // at depth 0.
      release_nested(*this, 0, pending);
      while (!pending.empty()) {
        // Moved out before the pop, since release_nested() may append to pending while it walks
        // this value.
        Value next = std::move(pending.back());
        pending.pop_back();
        release_nested(next, 0, pending);
      }  // `next` holds only scalars, strings and empty containers now: its destructor is flat
      free_container();
      break;
    }
    default:
      break;
  }
}

void Value::free_container() noexcept {
  if (kind_ == Kind::Array) {
    array_.~vector();
  } else {
    object_.~vector();
  }
}

void Value::release_nested(Value& parent, int depth, Array& pending) noexcept {
  const auto release = [depth, &pending](Value& child) {
    if (child.kind_ != Kind::Array && child.kind_ != Kind::Object) return;
    if (depth < kReleaseDepth) {
      // Children go first: once the inner containers are emptied or moved away, freeing this
      // vector does not set off a deep chain of destructors.
      release_nested(child, depth + 1, pending);
      child.free_container();
      // Marks the child as null so that its own destructor, run later with the parent's vector,
      // does not free the container again.
      child.kind_ = Kind::Null;
      child.uint_ = 0;
    } else if (child.kind_ == Kind::Array ? !child.array_.empty() : !child.object_.empty()) {
      // The move leaves a null in the parent. Empty containers at the limit stay where they are,
      // as destroying them goes no deeper.
      pending.push_back(std::move(child));
    }
  };
  if (parent.kind_ == Kind::Array) {
    for (Value& element : parent.array_) release(element);
  } else {
    for (Member& member : parent.object_) release(member.second);
  }
}

Value Value::boolean(bool b) {
  Value v;
  v.kind_ = Kind::Bool;
  v.bool_ = b;
  return v;
}

Value Value::integer(std::int64_t i) {
  // Sending non-negative numbers to Uint gives each integer a single kind, and operator== relies
  // on this because it compares kinds first.
  if (i >= 0) return unsigned_integer(static_cast<std::uint64_t>(i));
  Value v;
  v.kind_ = Kind::Int;
  v.int_ = i;
  return v;
}

Value Value::unsigned_integer(std::uint64_t u) {
  Value v;
  v.kind_ = Kind::Uint;
  v.uint_ = u;
  return v;
}

Value Value::number(double d) {
  Value v;
  if (!std::isfinite(d)) return v;
  v.kind_ = Kind::Double;
  v.double_ = d;
  return v;
}

Value Value::string(std::string s) {
  Value v;
  // The null state has only a trivial integer in the storage, so the string can be constructed
  // straight over it.
  new (&v.string_) std::string(std::move(s));
  v.kind_ = Kind::String;
  return v;
}

Value Value::array(Array a) {
  Value v;
  new (&v.array_) Array(std::move(a));
  v.kind_ = Kind::Array;
  return v;
}

Value Value::object(std::vector<Member> members) {
  bool sorted_unique = true;
  for (std::size_t i = 1; i < members.size() && sorted_unique; ++i) {
    // Strictly less, so a repeated key also counts as unsorted and sends the list through the
    // cleanup below. Input already in order skips the sort.
    sorted_unique = members[i - 1].first < members[i].first;
  }
  if (!sorted_unique) {
    sort_members(members);
    // The sort is stable, so of a run of equal keys the last one is the latest in the input.
    std::size_t kept = 0;
    // Keeps the last of each run of equal keys and closes the gaps. Sorted input a:2, b:1, b:3
    // keeps a, skips b:1, moves b:3 into slot 1 and ends with kept at 2, so the last slot is
    // erased.
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i].first == members[i + 1].first) continue;
      // Skipped when nothing was dropped so far, as the member would be moved onto itself.
      if (kept != i) members[kept] = std::move(members[i]);
      ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  }
  Value v;
  new (&v.object_) Object(std::move(members));
  v.kind_ = Kind::Object;
  return v;
}

std::int64_t Value::as_int() const {
  if (kind_ == Kind::Int) return int_;
  // A Uint above INT64_MAX has no signed counterpart and falls through to 0.
  if (kind_ == Kind::Uint && uint_ <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(uint_);
  }
  return 0;
}

double Value::as_double() const {
  switch (kind_) {
    case Kind::Int:
      return static_cast<double>(int_);
    case Kind::Uint:
      return static_cast<double>(uint_);
    case Kind::Double:
      return double_;
    default:
      return 0.0;
  }
}

const std::string& Value::as_string() const {
  return kind_ == Kind::String ? string_ : empty_string();
}

const Array& Value::as_array() const { return kind_ == Kind::Array ? array_ : empty_array(); }

const Object& Value::as_object() const { return kind_ == Kind::Object ? object_ : empty_object(); }

const Value* Value::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  // std::string orders its characters as unsigned bytes, the same order object() sorted by, so the
  // search also holds for non-ASCII keys.
  const auto it =
      std::lower_bound(object_.begin(), object_.end(), key,
                       [](const Member& member, std::string_view k) { return member.first < k; });
  if (it == object_.end() || it->first != key) return nullptr;
  return &it->second;
}

bool Value::operator==(const Value& other) const {
  // Pairs of containers whose sizes matched wait on a work list: no recursion.
  std::vector<std::pair<const Value*, const Value*>> pending;
  // Settles scalars and strings at once. For containers it compares only the sizes, and true means
  // no difference so far, with the contents still waiting in pending.
  const auto same_shallow = [&pending](const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case Kind::Null:
        return true;
      case Kind::Bool:
        return a.bool_ == b.bool_;
      case Kind::Int:
        return a.int_ == b.int_;
      case Kind::Uint:
        return a.uint_ == b.uint_;
      case Kind::Double:
        return std::memcmp(&a.double_, &b.double_, sizeof a.double_) == 0;
      case Kind::String:
        return a.string_ == b.string_;
      case Kind::Array:
        if (a.array_.size() != b.array_.size()) return false;
        break;
      case Kind::Object:
        if (a.object_.size() != b.object_.size()) return false;
        break;
    }
    // A container compared with itself is equal by definition and needs no walk.
    if (&a != &b) pending.emplace_back(&a, &b);
    return true;
  };
  if (!same_shallow(*this, other)) return false;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (a->kind_ == Kind::Array) {
      // The sizes were matched before the pair was queued, so one index is valid on both sides.
      for (std::size_t i = 0; i < a->array_.size(); ++i) {
        if (!same_shallow(a->array_[i], b->array_[i])) return false;
      }
    } else {
      for (std::size_t i = 0; i < a->object_.size(); ++i) {
        // Sorted unique keys let members be compared position by position; the first differing key
        // already proves the objects unequal.
        if (a->object_[i].first != b->object_[i].first) return false;
        if (!same_shallow(a->object_[i].second, b->object_[i].second)) return false;
      }
    }
  }
  return true;
}

std::string to_json(const Value& value) {
  std::string out;
  write(value, out);
  return out;
}

}  // namespace zelvo_project_detector::utils::json
