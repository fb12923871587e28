/*
 * Keeps one entry per C++ type and uses it to find, read, write and call members by name on
 * objects known only by address. Registration creates an entry and fills in its base, name and
 * members; lookups by name or type id then hand out pointers to it. An access starts from an
 * Instance, an address with its type. MemberInfo moves that address to the part that declares the
 * member, and the member's accessor or the value type's operations do the rest. Problems come back
 * as text in an error string.
 */
#include "platform/reflect/type_info.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace platform {
namespace reflect_detail {
void LinkEngineTypes();
}  // namespace reflect_detail

namespace {

// byId owns the entries; the other two point at them. Each entry is allocated on its own, so these
// pointers, and those that entries and members hold to each other, stay valid when a map grows.
struct RegistryData {
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byId;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_set<const TypeInfo*> initialized;  // entries whose template set-up has run
};

RegistryData& Data() {
  // Made on first use: registrations run from static initialisers in several source files, whose
  // order is not fixed, so a plain global might not exist yet.
  static RegistryData data;
  return data;
}

}  // namespace

// --- TypeRegistry --------------------------------------------------------------------

TypeInfo& TypeRegistry::Entry(std::type_index id) {
  auto& d = Data();
  auto it = d.byId.find(id);
  // An entry can exist before its type is registered, for example when a derived class names it as
  // its base first.
  if (it == d.byId.end()) it = d.byId.emplace(id, std::make_unique<TypeInfo>(id)).first;
  return *it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  reflect_detail::LinkEngineTypes();
  auto& d = Data();
  auto it = d.byName.find(std::string(name));
  return it == d.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index id) {
  auto& d = Data();
  auto it = d.byId.find(id);
  return it == d.byId.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::TypeOf(const Trackable& target) {
  // Asked for every component a scene build or a level-bound call touches: a few entries
  // remembered by the address of their std::type_info spare hashing the mangled name each
  // time. Entries are never removed from the registry, so a remembered one stays valid; its
  // registration is read each time, as it may come later than the entry.
  struct Seen {
    const std::type_info* id = nullptr;
    const TypeInfo* type = nullptr;
  };
  static thread_local std::array<Seen, 16> seen{};
  const std::type_info& id = typeid(target);
  // The low four bits are dropped and the rest picks one of 16 slots: 0x1230 gives 0x123 % 16 = 3.
  // So does 0x1330; the later type then takes over the slot, and the id test below tells them
  // apart.
  Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(&id) >> 4) % seen.size()];
  if (slot.id != &id) {
    const TypeInfo* found = Find(std::type_index(id));
    // A miss is not remembered, so an entry made later is still found.
    if (!found) return nullptr;
    slot = {&id, found};
  }
  return slot.type->IsRegistered() ? slot.type : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  reflect_detail::LinkEngineTypes();
  std::vector<const TypeInfo*> out;
  for (const auto& [id, t] : Data().byId) {
    if (t->IsRegistered()) out.push_back(t.get());
  }
  std::sort(out.begin(), out.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return a->Name() < b->Name(); });
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::GameTypes() {
  std::vector<const TypeInfo*> out = All();
  std::erase_if(out, [](const TypeInfo* t) { return !t->IsGameType(); });
  return out;
}

// The type must get its name before the second line moves the text away. If two types share a
// name, Find keeps giving the first.
void TypeRegistry::Name(TypeInfo& type, std::string name) {
  type.SetName(name);
  Data().byName.emplace(std::move(name), &type);
}

namespace reflect_detail {

// Sets fresh on the first request through here, which tells the caller to run the type's set-up.
// The separate set is needed because the registry's own Entry can create an entry without that
// set-up.
TypeInfo& Entry(std::type_index id, bool& fresh) {
  TypeInfo& t = TypeRegistry::Entry(id);
  fresh = Data().initialized.insert(&t).second;
  return t;
}

std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // Copied before the buffer is freed; a name that cannot be demangled is returned as it came.
  std::string s = (status == 0 && out) ? out : name;
  std::free(out);  // NOLINT(cppcoreguidelines-no-malloc): the demangler allocates with malloc
  return s;
}

std::string KindMismatch(std::string_view expected, const Value& got) {
  if (got.IsNone()) return fmt::format("expected {}, got none", expected);
  return fmt::format("expected {}, got {} {}", expected, Value::KindName(got.GetKind()),
                     got.ToString());
}

// The view refers to the object in place. With an anchored owner it carries the anchor, so later
// access can tell that the owner is gone; otherwise nothing tracks its life and the address must
// stay valid by other means.
Value ReadView(const void* address, const TypeInfo& type, const Instance& owner) {
  void* a = const_cast<void*>(address);
  return owner.anchored ? Value::View(a, type, owner.anchor) : Value::View(a, type);
}

namespace {

// The first pass of a record write: every named member exists, can be written, and takes
// its value.
bool CheckRecordFields(const TypeInfo& type, const Value& value, std::string& error,
                       std::vector<const MemberInfo*>* members) {
  if (type.IsComponent()) {
    error = fmt::format("a {} is a component: refer to it with a handle", type.Name());
    return false;
  }
  const Value::Record* record = value.AsRecord();
  if (!record) {
    error = KindMismatch("record", value);
    return false;
  }
  // Only named members are checked, so a record may leave fields out and they keep their values.
  // FindMember gives instance members, which keeps static ones out of records.
  for (const auto& [name, v] : *record) {
    const MemberInfo* m = type.FindMember(name);
    if (!m || !(m->IsField() || m->IsProperty())) {
      error = fmt::format("{} has no field \"{}\"", type.Name(), name);
      return false;
    }
    if (!m->CanWrite()) {
      error = fmt::format("{}.{} cannot be written", type.Name(), name);
      return false;
    }
    std::string why;
    if (!m->ValueType()->Check(v, why)) {
      error = fmt::format("field {}: {}", name, why);
      return false;
    }
    // Kept in record order, so that index i means the same field in both lists when WriteRecord
    // uses them.
    if (members) members->push_back(m);
  }
  return true;
}

}  // namespace

bool CheckRecord(const TypeInfo& type, const Value& value, std::string& error) {
  return CheckRecordFields(type, value, error, nullptr);
}

// Checks the whole record before changing anything: a BarkLine record with "speaker" and a
// misspelt "lin" fails with speaker untouched. A property setter can still fail in the second
// pass, and then the fields before it stay written.
bool WriteRecord(void* address, const TypeInfo& type, const Value& value, std::string& error) {
  std::vector<const MemberInfo*> members;
  if (!CheckRecordFields(type, value, error, &members)) return false;
  // No anchor: a plain record has no Trackable to watch, so the address must stay valid until the
  // last field is set.
  const Instance self{address, &type, {}, false};
  const Value::Record& record = *value.AsRecord();
  for (std::size_t i = 0; i < record.size(); ++i) {
    std::string why;
    if (!members[i]->Set(self, record[i].second, why)) {
      error = fmt::format("field {}: {}", record[i].first, why);
      return false;
    }
  }
  return true;
}

// Takes an enumeration value, a number or a name. Types are compared by address, as each has one
// entry. A number need only lie from min to max: with 0 to 255, a 7 passes even if no enumerator
// has it, and 256 fails.
bool ConvertEnum(const TypeInfo& type, const Value& v, std::int64_t min, std::int64_t max,
                 std::int64_t& out, std::string& e) {
  if (const auto* en = v.AsEnum()) {
    if (en->type != &type) {
      e = fmt::format("expected a {}, got a {}", type.Name(),
                      en->type ? en->type->Name() : std::string("?"));
      return false;
    }
    out = en->value;
    return true;
  }
  if (const auto* i = v.AsInt()) {
    if (*i < min || *i > max) {
      e = fmt::format("{} is out of range for {}", *i, type.Name());
      return false;
    }
    out = *i;
    return true;
  }
  if (const auto* text = v.AsText()) {
    if (const auto* en = type.FindEnumerator(*text)) {
      out = en->value;
      return true;
    }
    e = fmt::format("unknown {} name \"{}\"", type.Name(), *text);
    return false;
  }
  e = KindMismatch(type.Name(), v);
  return false;
}

std::string IntegerName(std::size_t size, bool isSigned) {
  switch (size) {
    case 1:
      return isSigned ? "sbyte" : "byte";
    case 2:
      return isSigned ? "short" : "ushort";
    case 4:
      return isSigned ? "int" : "uint";
    default:
      return isSigned ? "long" : "ulong";
  }
}

std::string RegisteredName(std::string_view spelled, bool& gameType) {
  std::string s(spelled);
  // Must come before the prefix test, or "::platform::Object" would count as a game type.
  if (s.starts_with("::")) s.erase(0, 2);
  gameType = !s.starts_with("platform::");
  if (!gameType) s.erase(0, std::string_view("platform::").size());
  // Rebuilt rather than replaced in place: GCC 12 at -O3 takes std::string::replace here
  // for an overlapping copy and warns (-Wrestrict, a known false positive).
  std::string dotted;
  dotted.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "::") == 0) {
      dotted += '.';
      ++i;
    } else {
      dotted += s[i];
    }
  }
  return dotted;
}

}  // namespace reflect_detail

// --- Instance -------------------------------------------------------------------------

Instance Instance::Of(const Value& value) {
  if (value.AsHandle()) return Of(value.HandleTarget());
  if (const auto* v = value.AsView()) return Instance{v->address, v->type, v->anchor, v->anchored};
  return {};
}

Instance Instance::Of(Trackable* target) {
  if (!target || !target->IsAlive()) return {};
  const TypeInfo* type = TypeRegistry::TypeOf(*target);
  if (!type) return {};
  // The cast to void* gives the start of the whole object, which is what type describes. The
  // Trackable part may lie at another offset, and the upcasts in Adjust would then start from a
  // wrong address.
  return Instance{dynamic_cast<void*>(target), type, Ref<Trackable>(target), true};
}

// --- MemberInfo -----------------------------------------------------------------------

MemberInfo::MemberInfo(std::string name, MemberKind kind, const TypeInfo& declaringType,
                       const TypeInfo* valueType, bool isStatic)
    : name_(std::move(name)),
      kind_(kind),
      declaring_(&declaringType),
      valueType_(valueType),
      static_(isStatic) {}

// Checks the owner and moves its address to the class that declares this member. Get, Invoke and
// AddressIn rely on this, as does Set for an inherited member, because the accessors cast the
// address straight to that class.
bool MemberInfo::Adjust(const Instance& owner, Instance& out, std::string& error) const {
  if (static_) {
    out = Instance{nullptr, declaring_, {}, false};
    return true;
  }
  if (!owner.address || !owner.type) {
    error = fmt::format("{} needs an owner object, got none", ToString());
    return false;
  }
  if (owner.anchored && !owner.anchor) {
    error = fmt::format("the owner of {} has been destroyed", ToString());
    return false;
  }
  void* p = owner.address;
  const TypeInfo* t = owner.type;
  // One registered base per step, each with the upcast of the type being left: an S_Duck owner
  // reaches a member of S_Interactible in one step. Running out of bases means the member belongs
  // to another type.
  while (t && t != declaring_) {
    if (!t->Ops().upcast || !t->Base()) {
      t = nullptr;
      break;
    }
    p = t->Ops().upcast(p);
    t = t->Base();
  }
  if (!t) {
    error = fmt::format("{} is not a member of {}", ToString(), owner.type->Name());
    return false;
  }
  out = Instance{p, declaring_, owner.anchor, owner.anchored};
  return true;
}

// A failure gives none with error set. A read that works can give none too and does not clear
// error, so pass it in empty.
Value MemberInfo::Get(const Instance& owner, std::string& error) const {
  Instance self;
  if (!Adjust(owner, self, error)) return Value();
  if (kind_ == MemberKind::Field && address_) {
    return valueType_->Read(address_(self.address), self);
  }
  if (kind_ == MemberKind::Property && getter_) return getter_(self, error);
  error = kind_ == MemberKind::Property ? fmt::format("{} cannot be read", ToString())
                                        : fmt::format("{} is not a field or property", ToString());
  return Value();
}

Value MemberInfo::Get(const Instance& owner) const {
  std::string ignored;
  return Get(owner, ignored);
}

bool MemberInfo::Set(const Instance& owner, const Value& value, std::string& error) const {
  // A live owner of exactly the declaring type (a scene build's case) is used as it is.
  Instance adjusted;
  const Instance* self = &owner;
  if (static_ || owner.type != declaring_ || !owner.address || (owner.anchored && !owner.anchor)) {
    if (!Adjust(owner, adjusted, error)) return false;
    self = &adjusted;
  }
  if (kind_ == MemberKind::Field && address_) {
    // address_ gives a non-const pointer even for a const field, so this test is what keeps
    // constants from being written.
    if (readOnly_) {
      error = fmt::format("{} is {}", ToString(), constant_ ? "a constant" : "read-only");
      return false;
    }
    return valueType_->Write(address_(self->address), value, error);
  }
  if (kind_ == MemberKind::Property && setter_) return setter_(*self, value, error);
  error = kind_ == MemberKind::Property ? fmt::format("{} cannot be written", ToString())
                                        : fmt::format("{} is not a field or property", ToString());
  return false;
}

bool MemberInfo::Invoke(const Instance& owner, std::span<const Value> args, Value& result,
                        std::string& error) const {
  if (kind_ != MemberKind::Method) {
    error = fmt::format("{} is not a method", ToString());
    return false;
  }
  // Builder leaves the invoker empty when a parameter cannot be filled from a Value, such as a
  // non-const reference. The invoker itself checks the argument count.
  if (!invoker_) {
    error = fmt::format("{} cannot be called with values", ToString());
    return false;
  }
  Instance self;
  if (!Adjust(owner, self, error)) return false;
  return invoker_(self, args, result, error);
}

// For an instance field the pointer lasts only as long as the owner. Properties have no address
// and give null.
void* MemberInfo::AddressIn(const Instance& owner) const {
  if (kind_ != MemberKind::Field || !address_) return nullptr;
  Instance self;
  std::string ignored;
  if (!Adjust(owner, self, ignored)) return nullptr;
  return address_(self.address);
}

// Searches upward from the declaring type, so a mark on a base's member of the same name counts
// too; Attributes stays with the declaring type.
const Attribute* MemberInfo::FindAttribute(std::string_view name) const {
  for (const TypeInfo* t = declaring_; t; t = t->Base()) {
    if (const Attribute* a = t->FindAttribute(name_, name)) return a;
  }
  return nullptr;
}

std::vector<Attribute> MemberInfo::Attributes() const {
  return declaring_->AttributesOf(name_);
}

std::string MemberInfo::ToString() const {
  std::string_view kind = "member";
  switch (kind_) {
    case MemberKind::Field:
      kind = constant_ ? "constant" : "field";
      break;
    case MemberKind::Property:
      kind = "property";
      break;
    case MemberKind::Method:
      kind = "method";
      break;
    case MemberKind::Other:
      break;
  }
  std::string s =
      fmt::format("{}.{} ({}{}", declaring_->Name(), name_, static_ ? "static " : "", kind);
  if (kind_ == MemberKind::Method) {
    std::string params;
    for (const TypeInfo* p : parameters_) {
      if (!params.empty()) params += ", ";
      params += p->Name();
    }
    s += fmt::format(" {}({})", valueType_ ? valueType_->Name() : std::string("void"), params);
  } else if (valueType_) {
    // Appended piece by piece: `" " + std::string` trips GCC 12's -Wrestrict false positive
    // at -O3.
    s += ' ';
    s += valueType_->Name();
  }
  return s + ")";
}

// --- TypeInfo -------------------------------------------------------------------------

TypeInfo::TypeInfo(std::type_index id) : id_(id) {}

// Composite names are built on each call, so a name given to an element type later still shows.
// With type arguments a handle reads "Ref<S_Duck>", without them "S_Duck*".
std::string TypeInfo::Name() const {
  auto nameOf = [](const TypeInfo* t) { return t ? t->Name() : std::string("?"); };
  switch (kind_) {
    case TypeKind::List:
      return "List<" + nameOf(element_) + ">";
    case TypeKind::Array:
      return nameOf(element_) + "[]";
    case TypeKind::Map:
      return typeArguments_.size() == 2 ? "Dictionary<" + nameOf(typeArguments_[0]) + ", " +
                                              nameOf(typeArguments_[1]) + ">"
                                        : "Dictionary";
    case TypeKind::Handle:
      return typeArguments_.empty() ? nameOf(element_) + "*" : "Ref<" + nameOf(element_) + ">";
    case TypeKind::Event:
      return typeArguments_.empty() ? "LevelEvent"
                                    : "LevelEvent<" + nameOf(typeArguments_[0]) + ">";
    default:
      return name_;
  }
}

bool TypeInfo::HoldsReferences() const {
  // A negative number means not worked out yet; 0 and 1 are the kept answer.
  if (holdsReferences_ >= 0) return holdsReferences_ == 1;
  holdsReferences_ = 0;  // a type that contains itself does not hold references through that
  bool holds = false;
  switch (kind_) {
    case TypeKind::Handle:
    case TypeKind::Event:
      holds = true;
      break;
    case TypeKind::List:
    case TypeKind::Array:
      holds = element_ && element_->HoldsReferences();
      break;
    case TypeKind::Map:
      holds = typeArguments_.size() == 2 && typeArguments_[1]->HoldsReferences();
      break;
    case TypeKind::Class:
      for (const TypeInfo* t = this; t && !holds; t = t->Base()) {
        for (const auto& m : t->members_) {
          if (!m->IsStatic() && (m->IsField() || m->IsProperty()) && m->ValueType() &&
              m->ValueType()->HoldsReferences()) {
            holds = true;
            break;
          }
        }
      }
      break;
    default:
      break;
  }
  holdsReferences_ = holds ? 1 : 0;
  return holds;
}

// A type derives from itself here. The walk follows registered bases, so a C++ base left out of
// the registration is not seen.
bool TypeInfo::DerivesFrom(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    if (t == &other) return true;
  }
  return false;
}

bool TypeInfo::IsComponent() const {
  return DerivesFrom(TypeOf<Component>());
}

std::unique_ptr<Component> TypeInfo::Create() const {
  return ops_.create ? ops_.create() : nullptr;
}

// The nearest class wins, so a derived member hides a base member of the same name.
const MemberInfo* TypeInfo::FindMember(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    auto it = t->instanceIndex_.find(name);
    if (it != t->instanceIndex_.end()) return t->members_[it->second].get();
  }
  return nullptr;
}

const MemberInfo* TypeInfo::FindStaticMember(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    auto it = t->staticIndex_.find(name);
    if (it != t->staticIndex_.end()) return t->members_[it->second].get();
  }
  return nullptr;
}

// Own members come first, then those of each base. Hidden base members are listed as well, so a
// name can appear twice.
std::vector<const MemberInfo*> TypeInfo::Members() const {
  std::vector<const MemberInfo*> out;
  for (const TypeInfo* t = this; t; t = t->base_) {
    for (const auto& m : t->members_) {
      if (!m->IsStatic()) out.push_back(m.get());
    }
  }
  return out;
}

// Bases are left out, unlike in FindStaticMember.
std::vector<const MemberInfo*> TypeInfo::StaticMembers() const {
  std::vector<const MemberInfo*> out;
  for (const auto& m : members_) {
    if (m->IsStatic()) out.push_back(m.get());
  }
  return out;
}

const TypeInfo::Enumerator* TypeInfo::FindEnumerator(std::string_view name) const {
  for (const auto& e : enumerators_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const TypeInfo::Enumerator* TypeInfo::FindEnumerator(std::int64_t value) const {
  for (const auto& e : enumerators_) {
    if (e.value == value) return &e;
  }
  return nullptr;
}

std::string TypeInfo::EnumName(std::int64_t value) const {
  const Enumerator* e = FindEnumerator(value);
  return e ? e->name : std::to_string(value);
}

Value TypeInfo::Read(const void* address, const Instance& owner) const {
  if (!ops_.read || !address) return Value();
  return ops_.read(address, owner);
}

bool TypeInfo::Write(void* address, const Value& value, std::string& error) const {
  if (!ops_.write) {
    error = fmt::format("a {} cannot be written", Name());
    return false;
  }
  if (!address) {
    error = fmt::format("no {} to write to", Name());
    return false;
  }
  return ops_.write(address, value, error);
}

// Needs no object, so a value can be refused before anything is written; CheckRecordFields and
// ResolveLevelCall use it that way.
bool TypeInfo::Check(const Value& value, std::string& error) const {
  if (!ops_.check) {
    error = fmt::format("a {} cannot be written", Name());
    return false;
  }
  return ops_.check(value, error);
}

std::size_t TypeInfo::Count(const void* address) const {
  return ops_.count && address ? ops_.count(address) : 0;
}

Value TypeInfo::Element(void* address, std::size_t index, const Instance& owner) const {
  if (!ops_.element || !address || !element_) return Value();
  void* e = ops_.element(address, index);
  return e ? element_->Read(e, owner) : Value();
}

// Replaces an existing element. A null from the element operation is reported as a bad index, such
// as "index 3 is out of range (count 3)".
bool TypeInfo::SetElement(void* address, std::size_t index, const Value& value,
                          std::string& error) const {
  if (!ops_.element || !address || !element_) {
    error = fmt::format("a {} has no elements", Name());
    return false;
  }
  void* e = ops_.element(address, index);
  if (!e) {
    error = fmt::format("index {} is out of range (count {})", index, Count(address));
    return false;
  }
  return element_->Write(e, value, error);
}

const Attribute* TypeInfo::FindAttribute(std::string_view member,
                                         std::string_view attribute) const {
  // Marks are stored by member name, not on the member, so DH_ATTRIBUTE may run before the member
  // is registered.
  for (const auto& [m, a] : attributes_) {
    if (m == member && a.name == attribute) return &a;
  }
  return nullptr;
}

std::vector<Attribute> TypeInfo::AttributesOf(std::string_view member) const {
  std::vector<Attribute> out;
  for (const auto& [m, a] : attributes_) {
    if (m == member) out.push_back(a);
  }
  return out;
}

// Until this is called, TypeOf for an object gives null for the type and All leaves it out.
void TypeInfo::MarkRegistered(bool gameType) {
  registered_ = true;
  gameType_ = gameType;
}

MemberInfo& TypeInfo::AddMember(std::unique_ptr<MemberInfo> member) {
  const std::size_t index = members_.size();
  auto& table = member->IsStatic() ? staticIndex_ : instanceIndex_;
  // Must come before the move, as it needs the name. The tables hold positions, and a member with
  // a repeated name stays in members_ without being found by name.
  table.emplace(member->Name(), index);  // the first member of a name wins
  members_.push_back(std::move(member));
  holdsReferences_ = -1;
  // Stays valid as members_ grows, because each member is allocated on its own; Builder goes on
  // setting accessors through it.
  return *members_.back();
}

MemberInfo* TypeInfo::FindDeclared(std::string_view name, bool isStatic) {
  auto& table = isStatic ? staticIndex_ : instanceIndex_;
  auto it = table.find(name);
  return it == table.end() ? nullptr : members_[it->second].get();
}

}  // namespace platform
