#pragma once
// The forward side of field reflection: what a header needs to declare a
// type's fields, its enumeration names or a field codec, without the JSON
// library and the codec templates of engine/data/reflection.h.
//
// A header declares; the .cpp that defines the fields includes reflection.h:
//
//   // coincolid.h
//   #include "engine/data/fields.h"
//   class coincolid : public Behaviour {
//   public:
//       static void fields(FieldList<coincolid>& f);
//   };
//
//   // coincolid.cpp
//   #include "engine/data/reflection.h"
//   void coincolid::fields(FieldList<coincolid>& f) { f.field("speed", &coincolid::speed); }
//
// Type registries (game_types.cpp, ...) include reflection.h too.

#include <nlohmann/json_fwd.hpp>

namespace ff {

using json = nlohmann::json;

class LoadContext;
class DumpContext;
struct FieldTable;
template <class T> class FieldList;

// FieldCodec<V>::read(json, V&, LoadContext&) and ::write(const V&, DumpContext&);
// a header may declare a specialisation whose members its .cpp defines.
template <class V, class = void> struct FieldCodec;

// Enumerations list their names once (engine/data/reflection.h reads them):
//   template <> struct ff::EnumNames<Channel> {
//       static constexpr std::array<std::pair<Channel, const char*>, 5> values{{...}};
//   };
template <class E> struct EnumNames;

}  // namespace ff
