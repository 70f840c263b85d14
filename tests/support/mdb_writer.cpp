// Writing a model data base from a model description: header, submodel and
// name records, then one model block per submodel (its MDB list directory,
// its lists in ascending number, the end-of-block marker) with the skipped
// section after every block but the last. The sizes follow from the same
// description.
#include "support/mdb_writer.h"

#include <algorithm>

#include "platform/units.h"
#include "store/control_constants.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna::testing {
namespace {

// Turns a model description into the records of a data base file, and works out the size words a
// program needs to load that file. The submodel tree is first flattened into numbered blocks; for
// each block the lists are collected in memory, changed by the model's edits and then written
// through MdbFile, which holds on to the first failure until close reports it. The size words come
// from totals over the same blocks, and they call the same packing and array helpers as the
// writer, so a change to a list's layout must be carried into the size formulas as well. Edits
// touch the file alone: the sizes still describe the unedited model.
constexpr int kWriterUnit = 77;
// Both the packed character lists (51 and 61) and size word 27 use this width, so they cannot
// drift apart.
constexpr std::int32_t kLenCharValue = 133;

// Walks the tree parent first, children in order: a main model with children A (which has a child
// B) and C gives main 0, A 1, B 2, C 1. The pointers refer into the caller's model, which must
// outlive them and keep its children vectors unchanged.
void flatten(const MdbSubmodel& s, std::int32_t level, std::vector<std::pair<const MdbSubmodel*, std::int32_t>>& out) {
  out.emplace_back(&s, level);
  for (const MdbSubmodel& c : s.children) flatten(c, level + 1, out);
}

// Counts the submodel itself, so a leaf gives 1. As blocks are laid out parent first, a subtree
// fills this many consecutive blocks.
std::int32_t subtree_size(const MdbSubmodel& s) {
  std::int32_t n = 1;
  for (const MdbSubmodel& c : s.children) n += subtree_size(c);
  return n;
}

bool is_fluid_node(const MdbSubmodel& s, std::int32_t number) {
  return std::any_of(s.fluid_nodes.begin(), s.fluid_nodes.end(),
                     [&](const MdbFluidNode& f) { return f.number == number; });
}

// Conductors of the block that touch one of its fluid nodes.
std::int32_t fluid_connected(const MdbSubmodel& s, const std::vector<MdbConductor>& conds) {
  // The sign of a node number is ignored in the match. A conductor with fluid nodes at both ends
  // counts once.
  return static_cast<std::int32_t>(std::count_if(conds.begin(), conds.end(), [&](const MdbConductor& c) {
    return is_fluid_node(s, std::abs(c.node1)) || is_fluid_node(s, std::abs(c.node2));
  }));
}

std::int32_t section_records(const std::array<std::int32_t, 43>& values) {
  std::int32_t t = 0;
  for (std::int32_t v : values) {
    // One record plus two for each started group of 25 values: 25 values give 3 records, 26 give
    // 5. A section without values takes none.
    if (v != 0) t += 1 + 2 * ((v + 24) / 25);
  }
  return t;
}

// The array groups of lists 52, 53, 54: integer and real, time-event, character.
int array_group(const MdbArray& a) {
  // Types not named here, integer arrays (1) and Tables (4) among them, fall into group 1.
  if (a.type == 5 || a.type == 6) return 2;
  if (a.type == 3) return 3;
  return 1;
}

// Only the vector that matches the type is counted; values left in the others are ignored.
std::int32_t array_values(const MdbArray& a) {
  if (a.type == 1) return static_cast<std::int32_t>(a.ints.size());
  if (a.type == 3) return static_cast<std::int32_t>(a.texts.size());
  return static_cast<std::int32_t>(a.reals.size());
}

// Character values as the packed character store holds them: each text
// followed by a NUL, one after another, cut into 133-character elements (the
// last one blank padded). starts receives each text's character position.
std::vector<std::string> pack(const std::vector<std::string>& values, std::vector<std::int32_t>& starts) {
  // For "AB" and "C" the starts are 1 and 4 and the store is 5 characters long, which fits one
  // element; 134 characters would need two. An empty text still takes one position for its NUL,
  // and no values at all give no elements.
  std::string chars;
  for (const std::string& v : values) {
    starts.push_back(static_cast<std::int32_t>(chars.size()) + 1);
    chars += v;
    chars += '\0';
  }
  std::vector<std::string> elements;
  for (std::size_t i = 0; i < chars.size(); i += kLenCharValue) elements.push_back(chars.substr(i, kLenCharValue));
  return elements;
}

// The block's user-array lists: names by group, descriptors, pointers and values.
struct ArrayLists {
  // Names and pointers run in parallel within a group. A pointer is the 1-based position in info
  // of that array's descriptor; info itself runs on through the three groups.
  std::array<std::vector<std::string>, 3> names;
  std::array<std::vector<std::int32_t>, 3> pointers;
  std::vector<std::int32_t> info, ints;
  std::vector<double> reals;
  std::vector<std::string> texts;  // packed 133-character elements
};

// Passes over the arrays once per group, so descriptors and values are ordered by group first and
// by their order in the model second. An integer array of 3 values without dims, coming first,
// gets the descriptor 1, 3, 1, 1, 3, and the next array's pointer is then 6.
ArrayLists array_lists(const MdbSubmodel& s) {
  ArrayLists l;
  std::vector<std::string> char_values;
  for (int g = 1; g <= 3; ++g) {
    for (const MdbArray& a : s.arrays) {
      if (array_group(a) != g) continue;
      l.names[g - 1].push_back(a.name);
      l.pointers[g - 1].push_back(static_cast<std::int32_t>(l.info.size()) + 1);
      if (a.type == 4) {
        // A Table whose header and reals the ACD file supplies: the record
        // holds the number of variables and the character positions of the
        // variables' names.
        std::vector<std::int32_t> record = {4, 0, 0, 0, 0, static_cast<std::int32_t>(a.texts.size())};
        for (const std::string& name : a.texts) {
          // Counts a NUL after each earlier text, exactly as pack does; the two must stay in step
          // or the positions point into the wrong text. Variables "TEMP" and "P", if first in the
          // store, get positions 1 and 6.
          std::int32_t position = 1;
          for (const std::string& v : char_values) position += static_cast<std::int32_t>(v.size()) + 1;
          record.push_back(position);
          char_values.push_back(name);
        }
        l.info.insert(l.info.end(), record.begin(), record.end());
        // The Table's record is complete at 6 words plus one per variable, so the common
        // descriptor below must not be added.
        continue;
      }
      const std::int32_t n = array_values(a);
      std::int32_t position = 0;
      if (a.type == 1) {
        position = static_cast<std::int32_t>(l.ints.size()) + 1;
        l.ints.insert(l.ints.end(), a.ints.begin(), a.ints.end());
      } else if (a.type == 3) {
        // Character arrays are placed by the character position of their first text.
        position = 1;
        for (const std::string& v : char_values) position += static_cast<std::int32_t>(v.size()) + 1;
        char_values.insert(char_values.end(), a.texts.begin(), a.texts.end());
      } else {
        // Integer and real positions count elements within their own store, from 1, unlike the
        // character positions above.
        position = static_cast<std::int32_t>(l.reals.size()) + 1;
        l.reals.insert(l.reals.end(), a.reals.begin(), a.reals.end());
      }
      l.info.insert(l.info.end(), {a.type, n, position});
      // Without dims the array is described as one dimension of its full length. A 2 by 3 array
      // gets 2, 2, 3: the number of dimensions, then each of them. The product is not compared
      // with the number of values.
      if (a.dims.empty()) {
        l.info.insert(l.info.end(), {1, n});
      } else {
        l.info.push_back(static_cast<std::int32_t>(a.dims.size()));
        l.info.insert(l.info.end(), a.dims.begin(), a.dims.end());
      }
    }
  }
  // The starts are not needed here, since the descriptors already hold the positions.
  std::vector<std::int32_t> starts;
  l.texts = pack(char_values, starts);
  return l;
}

template <class T, class Item, class F>
std::vector<T> collect(const std::vector<Item>& items, F f) {
  std::vector<T> v;
  for (const Item& i : items) v.push_back(f(i));
  return v;
}

// Keeps the conductors' order, two numbers each, so that pair i belongs to value i and letter i of
// the lists written beside it.
std::vector<std::int32_t> node_pairs(const std::vector<MdbConductor>& conds) {
  std::vector<std::int32_t> v;
  for (const MdbConductor& c : conds) v.insert(v.end(), {c.node1, c.node2});
  return v;
}

std::vector<std::int32_t> link_entries(const std::vector<MdbInterConductor>& conds) {
  std::vector<std::int32_t> v;
  for (const MdbInterConductor& c : conds) v.insert(v.end(), {c.model1, c.node1, c.model2, c.node2});
  return v;
}

std::vector<double> values_of(const std::vector<MdbConductor>& conds) {
  return collect<double>(conds, [](const MdbConductor& c) { return c.value; });
}
std::vector<double> values_of(const std::vector<MdbInterConductor>& conds) {
  return collect<double>(conds, [](const MdbInterConductor& c) { return c.value; });
}
template <class C>
std::vector<std::string> activities_of(const std::vector<C>& conds) {
  return collect<std::string>(conds, [](const C& c) { return std::string(1, c.activity); });
}

// Named items (user constants, aliases) in the order the run-time searches
// their names by bisection: ascending by character codes of the name as its
// 18-character field holds it, blank padded; each carries its value along.
// Items of one name keep their order (the loader refuses such a list).
template <class Value>
std::vector<std::pair<std::string, Value>> by_name(std::vector<std::pair<std::string, Value>> items) {
  // The sort key has the 18-character width at which the name lists are written, so names that
  // differ only beyond that count as equal and stay in their given order.
  const auto field = [](const std::string& name) {
    std::string f = name.substr(0, 18);
    f.resize(18, ' ');
    return f;
  };
  std::stable_sort(items.begin(), items.end(),
                   [&](const auto& a, const auto& b) { return field(a.first) < field(b.first); });
  return items;
}

// The lists of one block, in ascending list number, each written once.
class BlockLists {
 public:
  // Each setter replaces the whole entry, so a later call for the same number wins even if it
  // changes the list from one kind to another. The edits in write_mdb depend on this.
  void ints(std::int32_t n, std::vector<std::int32_t> v) { lists_[n] = List{0, std::move(v), {}, {}, 0}; }
  void reals(std::int32_t n, std::vector<double> v) { lists_[n] = List{1, {}, std::move(v), {}, 0}; }
  void texts(std::int32_t n, std::size_t w, std::vector<std::string> v) {
    lists_[n] = List{2, {}, {}, std::move(v), w};
  }
  void erase(std::int32_t n) { lists_.erase(n); }
  // Leaves out the last k values of list n (all of them when it holds fewer).
  void shorten(std::int32_t n, std::size_t k) {
    const auto it = lists_.find(n);
    if (it == lists_.end()) return;
    List& l = it->second;
    // Only one of the three vectors is filled for a given list; cutting the empty ones leaves them
    // empty. A list cut to nothing is still written, with length 0, whereas erase removes it.
    const auto cut = [k](auto& v) { v.resize(v.size() > k ? v.size() - k : 0); };
    cut(l.i);
    cut(l.r);
    cut(l.t);
  }
  void write(MdbFile& f, std::int32_t block) const {
    // Two words per list, the second set to 1 when the list is present: list 1 sets index 1, list
    // 239 index 477. The 580 words have room for list numbers 1 to 290, and a number outside that
    // range would index past the vector.
    std::vector<std::int32_t> directory(580, 0);
    for (const auto& [n, l] : lists_) directory[2 * (n - 1) + 1] = 1;
    // The directory goes out first, in the form of an integer list that carries the block number
    // in place of a list number.
    f.int_list(block, directory);
    for (const auto& [n, l] : lists_) {
      if (l.form == 0) f.int_list(n, l.i);
      if (l.form == 1) f.real_list(n, l.r);
      if (l.form == 2) f.text_list(n, l.width, l.t);
    }
  }

 private:
  // form tells which vector counts and how it is written: 0 integers, 1 reals, 2 texts. width has
  // a meaning for texts alone.
  struct List {
    int form;
    std::vector<std::int32_t> i;
    std::vector<double> r;
    std::vector<std::string> t;
    std::size_t width;
  };
  // The map's key order is what puts the lists on the file in ascending number, whatever order
  // they were added in.
  std::map<std::int32_t, List> lists_;
};

// Leaves out the lists of a kind of item the block does not have. Lists 66 and 68 are added to
// every block, even an empty one, and list 35 to the first block.
void add_block_lists(const MdbModel& model, const MdbSubmodel& s, bool first_block, BlockLists& b) {
  // These lists are parallel: entry i of each belongs to the node at position i of list 1.
  if (!s.nodes.empty()) {
    const auto& n = s.nodes;
    b.ints(1, collect<std::int32_t>(n, [](const MdbNode& x) { return x.number; }));
    b.reals(2, collect<double>(n, [](const MdbNode& x) { return x.T; }));
    b.reals(3, collect<double>(n, [](const MdbNode& x) { return x.C; }));
    b.reals(4, collect<double>(n, [](const MdbNode& x) { return x.QA; }));
    b.reals(5, collect<double>(n, [](const MdbNode& x) { return x.QE; }));
    b.reals(6, collect<double>(n, [](const MdbNode& x) { return x.QI; }));
    b.reals(7, collect<double>(n, [](const MdbNode& x) { return x.QS; }));
    b.reals(8, collect<double>(n, [](const MdbNode& x) { return x.QR; }));
    b.reals(9, collect<double>(n, [](const MdbNode& x) { return x.A; }));
    b.reals(10, collect<double>(n, [](const MdbNode& x) { return x.ALP; }));
    b.reals(11, collect<double>(n, [](const MdbNode& x) { return x.EPS; }));
    b.texts(12, 24, collect<std::string>(n, [](const MdbNode& x) { return x.label; }));
    b.texts(13, 1, collect<std::string>(n, [](const MdbNode& x) { return std::string(1, x.status); }));
    b.reals(72, collect<double>(n, [](const MdbNode& x) { return x.QAI; }));
    b.reals(73, collect<double>(n, [](const MdbNode& x) { return x.QEI; }));
    b.reals(74, collect<double>(n, [](const MdbNode& x) { return x.QSI; }));
    b.reals(96, collect<double>(n, [](const MdbNode& x) { return x.x; }));
    b.reals(97, collect<double>(n, [](const MdbNode& x) { return x.y; }));
    b.reals(98, collect<double>(n, [](const MdbNode& x) { return x.z; }));
  }
  // Conductor values (14-17), activity letters (18-21), node pairs (69-71, 34).
  const std::vector<MdbConductor>* kinds[4] = {&s.gl, &s.gr, &s.gf, &s.gv};
  // The order of kinds fixes the list numbers: GF at k = 2 goes to lists 16 and 20.
  for (int k = 0; k < 4; ++k) {
    if (kinds[k]->empty()) continue;
    b.reals(14 + k, values_of(*kinds[k]));
    b.texts(18 + k, 1, activities_of(*kinds[k]));
  }
  if (!s.gl.empty()) b.ints(69, node_pairs(s.gl));
  // List 70 holds the GR pairs followed by the GV pairs, while list 34 repeats the GV pairs alone.
  // Size word 4 counts GR and GV together in the same way.
  std::vector<std::int32_t> radiative_pairs = node_pairs(s.gr);
  if (!s.gv.empty()) {
    const std::vector<std::int32_t> gv_pairs = node_pairs(s.gv);
    b.ints(34, gv_pairs);
    radiative_pairs.insert(radiative_pairs.end(), gv_pairs.begin(), gv_pairs.end());
  }
  if (!radiative_pairs.empty()) b.ints(70, radiative_pairs);
  if (!s.gf.empty()) b.ints(71, node_pairs(s.gf));
  // Inter-model conductors: values (22-24), letters (26-28), link entries (30-32).
  const std::vector<MdbInterConductor>* inter[3] = {&s.inter_gl, &s.inter_gr, &s.inter_gf};
  // As above, the position decides the numbers: GF at k = 2 takes lists 24, 28 and 32.
  for (int k = 0; k < 3; ++k) {
    if (inter[k]->empty()) continue;
    b.reals(22 + k, values_of(*inter[k]));
    b.texts(26 + k, 1, activities_of(*inter[k]));
    b.ints(30 + k, link_entries(*inter[k]));
  }
  // Ties belong to the model as a whole, so they are written once; without ties the list is still
  // there as 4, 0, 0, 0.
  if (first_block) {
    // Node-copy source: (2L, 0), (G, 0), then per group (-d, -u), (n, 0), (d, u)...
    std::vector<std::int32_t> source = {0, 0, static_cast<std::int32_t>(model.ties.size()), 0};
    for (const MdbTie& t : model.ties) {
      // Block numbers are stored less one. A master in block 2, node 5, with tied nodes 6 of block
      // 1 and 7 of block 3 adds -1, -5, then 2, 0, then 0, 6 and 2, 7.
      source.insert(source.end(), {-(t.master.first - 1), -t.master.second});
      source.insert(source.end(), {static_cast<std::int32_t>(t.tied.size()), 0});
      for (const auto& [block, node] : t.tied) source.insert(source.end(), {block - 1, node});
    }
    // Filled in last because it is the length of the finished list in words. The tie of the
    // example above makes 4 + 8 = 12, twice what node_copy_length gives.
    source[0] = static_cast<std::int32_t>(source.size()) / 2 * 2;
    b.ints(35, source);
  }
  // User constants: integer (45, 46), real (47, 48), character (49, 50, 51).
  if (!s.int_constants.empty()) {
    // Names and values are taken from one sorted copy, so they stay matched; sorting either list
    // by itself would break the pairing.
    const auto constants = by_name(s.int_constants);
    b.texts(45, 18, collect<std::string>(constants, [](const auto& c) { return c.first; }));
    b.ints(46, collect<std::int32_t>(constants, [](const auto& c) { return c.second; }));
  }
  if (!s.real_constants.empty()) {
    const auto constants = by_name(s.real_constants);
    b.texts(47, 18, collect<std::string>(constants, [](const auto& c) { return c.first; }));
    b.reals(48, collect<double>(constants, [](const auto& c) { return c.second; }));
  }
  if (!s.char_constants.empty()) {
    const auto constants = by_name(s.char_constants);
    b.texts(49, 18, collect<std::string>(constants, [](const auto& c) { return c.first; }));
    std::vector<std::int32_t> pointers;
    // Packed after sorting, so that the pointers follow the order of the names in list 49.
    const auto elements = pack(collect<std::string>(constants, [](const auto& c) { return c.second; }), pointers);
    b.ints(50, pointers);
    b.texts(51, kLenCharValue, elements);
  }
  // User arrays: names (52-54), descriptors (55), pointers (56-58), values (59-61).
  if (!s.arrays.empty()) {
    const ArrayLists a = array_lists(s);
    // A group without arrays gets neither a name list nor a pointer list, but the descriptors in
    // list 55 are common to the three groups.
    for (int g = 0; g < 3; ++g) {
      if (a.names[g].empty()) continue;
      b.texts(52 + g, 18, a.names[g]);
      b.ints(56 + g, a.pointers[g]);
    }
    b.ints(55, a.info);
    if (!a.ints.empty()) b.ints(59, a.ints);
    if (!a.reals.empty()) b.reals(60, a.reals);
    if (!a.texts.empty()) b.texts(61, kLenCharValue, a.texts);
  }
  // ID card information: the fluid-connected conductor counts and the section table.
  std::vector<std::int32_t> id(205, 0);
  id[69] = fluid_connected(s, s.gl);
  id[70] = fluid_connected(s, s.gr);
  id[71] = fluid_connected(s, s.gf);
  // The section table takes three words per section and the count is the third: section 0 lands at
  // index 78 and section 42 at index 204, the last of the 205 words.
  for (int r = 0; r < 43; ++r) id[76 + 3 * r + 2] = s.section_values[r];
  b.ints(66, id);
  // Written even when the description sets no constants; those it does not give hold the undefined
  // value.
  b.reals(68, control_constant_values(s.control_constants));
  if (!s.aliases.empty()) {
    const auto aliases = by_name(s.aliases);
    b.texts(107, 18, collect<std::string>(aliases, [](const auto& a) { return a.first; }));
    b.ints(108, collect<std::int32_t>(aliases, [](const auto& a) { return a.second; }));
  }
  if (!s.fluid_nodes.empty()) {
    const auto& f = s.fluid_nodes;
    using F = MdbFluidNode;
    b.ints(201, collect<std::int32_t>(f, [](const F& x) { return x.number; }));
    // The order of these members sets the list numbers, from A in 202 to z in 215. Moving one
    // would put its values into another quantity's list.
    const double F::*reals1[] = {&F::A, &F::FD, &F::FL, &F::P, &F::FE, &F::T, &F::FF, &F::FQ,
                                 &F::FM, &F::FH, &F::FR, &F::x, &F::y, &F::z};
    for (int k = 0; k < 14; ++k) b.reals(202 + k, collect<double>(f, [&](const F& x) { return x.*reals1[k]; }));
    b.texts(216, 24, collect<std::string>(f, [](const F& x) { return x.fluid; }));
    b.texts(217, 24, collect<std::string>(f, [](const F& x) { return x.label; }));
    b.texts(218, 1, collect<std::string>(f, [](const F& x) { return std::string(1, x.status); }));
    b.reals(231, collect<double>(f, [](const F& x) { return x.VQ; }));
    b.texts(232, 4, collect<std::string>(f, [](const F& x) { return x.regime; }));
    // The same scheme for lists 233 (FLA) to 238 (VDT).
    const double F::*reals2[] = {&F::FLA, &F::VOL, &F::PHI, &F::FW, &F::CMP, &F::VDT};
    for (int k = 0; k < 6; ++k) b.reals(233 + k, collect<double>(f, [&](const F& x) { return x.*reals2[k]; }));
    b.texts(239, 4, collect<std::string>(f, [](const F& x) { return x.state; }));
  }
  if (!s.links.empty()) {
    using L = MdbMassFlowLink;
    // Two node numbers per link. The links between submodels below need four, since each end also
    // names its model.
    std::vector<std::int32_t> ends;
    for (const L& l : s.links) ends.insert(ends.end(), {l.node1, l.node2});
    b.ints(219, ends);
    b.reals(220, collect<double>(s.links, [](const L& l) { return l.flow; }));
    b.reals(222, collect<double>(s.links, [](const L& l) { return l.fitting_loss; }));
    b.texts(223, 1, collect<std::string>(s.links, [](const L& l) { return std::string(1, l.status); }));
  }
  if (!s.inter_links.empty()) {
    using I = MdbInterLink;
    std::vector<std::int32_t> entries;
    for (const I& l : s.inter_links) entries.insert(entries.end(), {l.model1, l.node1, l.model2, l.node2});
    b.ints(224, entries);
    b.reals(225, collect<double>(s.inter_links, [](const I& l) { return l.flow; }));
    b.reals(227, collect<double>(s.inter_links, [](const I& l) { return l.fitting_loss; }));
    b.texts(228, 1, collect<std::string>(s.inter_links, [](const I& l) { return std::string(1, l.status); }));
  }
}

// Totals over all blocks.
struct Totals {
  // gl, gr and gf include the inter-model conductors, which inter counts once more because they
  // need extra room. The sums are 64 bits wide and are narrowed when the size words are set.
  std::int64_t nodes = 0, gl = 0, gr = 0, gf = 0, gv = 0, inter = 0;
  std::int64_t real_consts = 0, int_consts = 0, char_consts = 0, char_elements = 0;
  std::int64_t info = 0, arrays = 0, array_reals = 0, array_ints = 0, array_texts = 0;
  std::int64_t fluid_nodes = 0, links = 0, fluid_ends = 0, aliases = 0;
};

Totals totals(const MdbModel& model) {
  Totals t;
  for (const auto& [s, level] : mdb_blocks(model)) {
    t.nodes += static_cast<std::int64_t>(s->nodes.size());
    t.gl += static_cast<std::int64_t>(s->gl.size() + s->inter_gl.size());
    t.gr += static_cast<std::int64_t>(s->gr.size() + s->inter_gr.size());
    t.gf += static_cast<std::int64_t>(s->gf.size() + s->inter_gf.size());
    t.gv += static_cast<std::int64_t>(s->gv.size());
    t.inter += static_cast<std::int64_t>(s->inter_gl.size() + s->inter_gr.size() + s->inter_gf.size());
    t.real_consts += static_cast<std::int64_t>(s->real_constants.size());
    t.int_consts += static_cast<std::int64_t>(s->int_constants.size());
    t.char_consts += static_cast<std::int64_t>(s->char_constants.size());
    std::vector<std::int32_t> starts;
    // Packed block by block, as the lists are: two blocks with 10 characters each need two
    // elements, not one.
    t.char_elements += static_cast<std::int64_t>(
        pack(collect<std::string>(s->char_constants, [](const auto& c) { return c.second; }), starts).size());
    const ArrayLists a = array_lists(*s);
    t.info += static_cast<std::int64_t>(a.info.size());
    t.arrays += static_cast<std::int64_t>(s->arrays.size());
    t.array_reals += static_cast<std::int64_t>(a.reals.size());
    t.array_ints += static_cast<std::int64_t>(a.ints.size());
    t.array_texts += static_cast<std::int64_t>(a.texts.size());
    t.fluid_nodes += static_cast<std::int64_t>(s->fluid_nodes.size());
    t.links += static_cast<std::int64_t>(s->links.size() + s->inter_links.size());
    // Covers the conductors inside a block. Those between submodels are allowed for separately,
    // through inter, in mdb_flags.
    t.fluid_ends += fluid_connected(*s, s->gl) + fluid_connected(*s, s->gr) + fluid_connected(*s, s->gf);
    t.aliases += static_cast<std::int64_t>(s->aliases.size());
  }
  return t;
}

// Counts pairs of words in list 35: two to open it, then two per tie (master and count) and one
// per tied node. One tie with two tied nodes gives 6.
std::int32_t node_copy_length(const MdbModel& model) {
  std::int64_t l = 2;
  for (const MdbTie& t : model.ties) l += 2 + static_cast<std::int64_t>(t.tied.size());
  return static_cast<std::int32_t>(l);
}

}  // namespace

// The position in this result, counted from 1, is the block number that ties and edits refer to.
std::vector<std::pair<const MdbSubmodel*, std::int32_t>> mdb_blocks(const MdbModel& model) {
  std::vector<std::pair<const MdbSubmodel*, std::int32_t>> out;
  flatten(model.main, 0, out);
  return out;
}

std::vector<double> control_constant_values(const std::map<std::string, double>& values) {
  // The position in this list is the position in list 68, so the two leading names and the order
  // of the field macros must hold. A key in values that matches no name has no effect.
  std::vector<std::string> names = {"NODES", "NODESM"};
#define TNA_NAME(name) names.push_back(#name);
  TNA_GLOI_FIELDS(TNA_NAME)
  TNA_GLOR_FIELDS(TNA_NAME)
#undef TNA_NAME
  std::vector<double> v;
  for (const std::string& n : names) {
    const auto it = values.find(n);
    v.push_back(it == values.end() ? undefined_real() : it->second);
  }
  return v;
}

std::array<std::int32_t, 41> mdb_flags(const MdbModel& model) {
  const Totals t = totals(model);
  // WARMPANEL, with 26 nodes, 32 GL, 21 GR and no ties, has copy = 2 and so pcs = 156 + 212 + 2 =
  // 370.
  const std::int64_t copy = node_copy_length(model);
  // Every thermal node has three sections of a link word and a 0; every
  // conductor end an entry of two words; spliced inter-model ends may need a
  // link word and a 0 more each.
  const std::int64_t pcs = 6 * t.nodes + 4 * (t.gl + t.gr + t.gf + t.gv) + 4 * t.inter + copy;
  // Mass-flow section (link word and 0) and three single 0s per fluid node; an
  // entry of two words per link end and per conductor end at a fluid node
  // (both ends of an inter-model conductor may be fluid nodes).
  const std::int64_t fpcs = 5 * t.fluid_nodes + 4 * t.links + 2 * t.fluid_ends + 4 * t.inter;
  // The load-time layout of the integer dynamic core: pointer table, link
  // areas, list 66, block scratch, list 35, chain heads.
  const std::int64_t least = 12 + 5 * t.inter + 205 + 5 * t.links + 3 * t.nodes + t.gl + t.gr + t.gf + 6 +
                             6 * (t.nodes + t.fluid_nodes) + 2 * copy + 1;
  // A size given in the model is taken as it stands, even if smaller than least. Otherwise 1000 is
  // the floor: a model of a single node and nothing else has least = 237 and gets 1000.
  const std::int64_t dystor = model.dystor > 0 ? model.dystor : std::max<std::int64_t>(1000, least);
  std::array<std::int32_t, 41> w{};
  // Word numbers count from 1, the array from 0. Words that are not set below stay 0.
  auto set = [&](int word, std::int64_t v) { w[word - 1] = static_cast<std::int32_t>(v); };
  set(1, t.nodes);
  set(2, t.gl);
  set(3, t.gf);
  set(4, t.gr + t.gv);
  set(5, t.gv);
  set(6, t.real_consts);
  set(7, t.int_consts);
  set(8, t.char_elements);
  set(9, t.char_consts);
  set(10, 0);
  set(11, 2);
  set(12, 0);
  set(13, 49);
  set(14, 25);
  set(15, 16);
  set(16, t.real_consts + t.int_consts + t.char_consts);
  set(17, 92);
  set(18, t.info);
  set(19, t.arrays);
  set(20, t.array_reals);
  set(21, t.array_ints);
  set(22, t.array_texts);
  set(24, pcs);
  set(25, copy);
  set(26, static_cast<std::int64_t>(mdb_blocks(model).size()));
  set(27, kLenCharValue);
  set(28, dystor);
  set(29, 1);
  set(32, t.fluid_nodes);
  set(33, t.links);
  set(35, fpcs);
  set(36, 1);
  set(40, t.aliases);
  return w;
}

// The same five words for any model.
std::array<std::int32_t, 5> mdb_sprsiz(const MdbModel& /*model*/) { return {1, 3, 0, 0, 0}; }

// Overwrites the process-wide FLAGS, SPRSIZ and model name, so the sizes of the model applied last
// are the ones in force. Their words count from 1.
void apply_model_sizes(const MdbModel& model) {
  const auto flags = mdb_flags(model);
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM(model.name);
  const auto sprsiz = mdb_sprsiz(model);
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
}

bool write_mdb(const std::string& path, const MdbModel& model) {
  const auto blocks = mdb_blocks(model);
  const auto nblocks = static_cast<std::int32_t>(blocks.size());
  MdbFile f(path);
  f.header(model.name, nblocks, model.format);
  std::vector<std::int32_t> tree;
  std::vector<std::string> names, originals;
  for (const auto& [s, level] : blocks) {
    // Three words per block: its depth, the size of its subtree and 0. A main model with two leaf
    // children gives 0, 3, 0, then 1, 1, 0 twice.
    tree.insert(tree.end(), {level, subtree_size(*s), 0});
    names.push_back(s->name);
    originals.push_back(s->original_name.empty() ? s->name : s->original_name);
  }
  f.ints(tree);
  RecordOut names_record, originals_record;
  for (const std::string& n : names) names_record.text(n, 24);
  for (const std::string& n : originals) originals_record.text(n, 24);
  f.record(names_record).record(originals_record);
  f.ints({0}).ints({0});
  for (std::int32_t b = 1; b <= nblocks; ++b) {
    const MdbSubmodel& s = *blocks[b - 1].first;
    BlockLists lists;
    add_block_lists(model, s, b == 1, lists);
    // Edits run in their given order on the finished lists, so a later one sees the result of an
    // earlier one. The first branch that fits decides: an edit with remove set ignores its values,
    // and one with nothing set replaces the list by an empty integer list.
    for (const MdbListEdit& e : model.edits) {
      if (e.block != b) continue;
      if (e.remove) {
        lists.erase(e.list);
      } else if (e.shorten > 0) {
        lists.shorten(e.list, e.shorten);
      } else if (e.width > 0) {
        lists.texts(e.list, e.width, e.texts);
      } else if (!e.reals.empty()) {
        lists.reals(e.list, e.reals);
      } else {
        lists.ints(e.list, e.ints);
      }
    }
    lists.write(f, b);
    f.marker();
    if (b < nblocks) {
      for (std::int32_t r = 0; r < section_records(s.section_values); ++r) f.ints({0});
      f.marker();
    }
  }
  return f.close();
}

// A failed open is not reported here; it stays in status_, stops later records and makes close
// return false. The unit number is fixed, so one MdbFile must be closed before the next is made.
MdbFile::MdbFile(const std::string& path) : unit_(kWriterUnit) {
  status_ = unit_open(unit_, path, "UNFORMATTED", "REPLACE");
}

MdbFile::~MdbFile() { close(); }

MdbFile& MdbFile::record(const RecordOut& r) {
  // After the first failure nothing more is written, and that first status is kept, so calls can
  // be chained without checking each one.
  if (status_ == 0) status_ = r.write(unit_);
  return *this;
}

MdbFile& MdbFile::ints(const std::vector<std::int32_t>& values) {
  return record(RecordOut().array(values.data(), values.size()));
}

MdbFile& MdbFile::reals(const std::vector<double>& values) {
  return record(RecordOut().array(values.data(), values.size()));
}

MdbFile& MdbFile::header(std::string_view name, std::int32_t blocks, std::int32_t format) {
  RecordOut r;
  // The text fields and the date and time have fixed contents and widths, so the header depends on
  // the name, the block count and the format alone.
  r.text(name, 24).put(std::int32_t{0}).put(blocks).put(std::int32_t{0}).put(std::int32_t{0}).put(std::int32_t{0});
  r.text("01 January   2026", 17).text("12:00:00", 8).put(format);
  return record(r);
}

MdbFile& MdbFile::list_header(std::int32_t number, std::int32_t kind, std::int32_t length) {
  return ints({number, kind, length, 0});
}

MdbFile& MdbFile::int_list(std::int32_t number, const std::vector<std::int32_t>& values) {
  return list_header(number, 0, static_cast<std::int32_t>(values.size())).ints(values);
}

MdbFile& MdbFile::real_list(std::int32_t number, const std::vector<double>& values) {
  // The length counts 4-byte words, so three reals give 6.
  return list_header(number, 0, static_cast<std::int32_t>(2 * values.size())).reals(values);
}

MdbFile& MdbFile::text_list(std::int32_t number, std::size_t width, const std::vector<std::string>& texts) {
  RecordOut r;
  for (const std::string& t : texts) r.text(t, width);
  // Here the length counts characters: five labels of width 24 give 120, in a single record.
  return list_header(number, 0, static_cast<std::int32_t>(width * texts.size())).record(r);
}

MdbFile& MdbFile::split_int_list(std::int32_t number, const std::vector<std::vector<std::int32_t>>& pieces) {
  // Kind 7 with length 0 announces a list in pieces. A record with the number of pieces follows,
  // then each piece as a list of its own, numbered from 1.
  list_header(number, 7, 0).ints({static_cast<std::int32_t>(pieces.size())});
  for (std::size_t p = 0; p < pieces.size(); ++p) int_list(static_cast<std::int32_t>(p + 1), pieces[p]);
  return *this;
}

MdbFile& MdbFile::split_real_list(std::int32_t number, const std::vector<std::vector<double>>& pieces) {
  list_header(number, 7, 0).ints({static_cast<std::int32_t>(pieces.size())});
  for (std::size_t p = 0; p < pieces.size(); ++p) real_list(static_cast<std::int32_t>(p + 1), pieces[p]);
  return *this;
}

// Has the shape of a list header, with -1 where the list number would be.
MdbFile& MdbFile::marker() { return ints({-1, 0, 0, 0}); }

bool MdbFile::close() {
  // A second call, such as the destructor's after an explicit close, finds the unit closed and
  // just returns the stored result. The unit is closed even after a failed write, and an error in
  // closing counts only if there was none before.
  if (unit_is_open(unit_)) {
    const int rc = unit_close(unit_, "KEEP");
    if (status_ == 0) status_ = rc;
  }
  return status_ == 0;
}

}  // namespace tna::testing
