#pragma once

// The one thing a class header needs for its registration to reach private members:
//
//   class S_Duck : public S_Interactible {
//     DH_REFLECT_ACCESS(S_Duck);
//    private:
//     std::string id;
//   };
//
// Classes whose registered members are all public need nothing in their header.

namespace platform {
namespace reflect_detail {
template <class T>
class Builder;
}  // namespace reflect_detail

// Holds the member list of T's registration (defined by DH_COMPONENT / DH_CLASS / DH_TYPE).
template <class T>
struct ReflectAccess {
  static void Describe(reflect_detail::Builder<T>& builder);
};

}  // namespace platform

#define DH_REFLECT_ACCESS(Type) friend struct ::platform::ReflectAccess<Type>
