// The in-memory network builder: numbering, global arrays, and the chained
// and compact connection lists in their load-time layout.
#include "support/network_builder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {
namespace {

// The chained list under construction, positions from 1.
struct Chain {
  std::vector<std::int32_t> w;
  // Positions are the 1-based ones stored in the link words. Position 0 or one past the end throws
  // std::out_of_range instead of touching other memory.
  std::int32_t& at(std::int64_t pos) { return w.at(static_cast<std::size_t>(pos - 1)); }
  std::int64_t used() const { return static_cast<std::int64_t>(w.size()); }
  void push(std::int32_t v) { w.push_back(v); }
};

// One conductor as seen from one node. Only partner and number go into the chain, as two adjacent
// words; group serves the sorting alone.
struct Entry {
  std::int32_t partner;
  std::int32_t number;  // signed
  int group;            // 0 inter-model at end 1, 1 inter-model at end 2, 2 own
};

// In node p's list, the first entry of section k naming `from` gets `to`.
void rename_partner(Chain& chain, const std::vector<std::int32_t>& heads, std::int32_t p, std::int32_t from,
                    std::int32_t to, int k) {
  // The word at pos decides the step: negative is a link to the position of its absolute value, 0
  // ends a section, and positive is a partner followed by its conductor number.
  std::int64_t pos = heads.at(static_cast<std::size_t>(p - 1));
  int section = 1;
  for (;;) {
    const std::int32_t e = chain.at(pos);
    if (e < 0) {
      pos = -static_cast<std::int64_t>(e);
    } else if (e == 0) {
      // Reaching the end of section k without a match leaves the chain unchanged.
      if (section == k) return;
      ++section;
      ++pos;
    } else {
      // Only the first match is renamed. Parallel conductors to the same tied node therefore need
      // one call each, which build() makes by calling once per pair in the tied node's section.
      if (section == k && e == from) {
        chain.at(pos) = to;
        return;
      }
      pos += 2;
    }
  }
}

// Follows section k of a list from `start`: visits each pair position, and
// returns the position of its 0 and of the last link word passed.
template <class F>
void walk_section(Chain& chain, std::int64_t start, std::int64_t& zero, std::int64_t& last_link, F&& pair) {
  std::int64_t pos = start;
  // 0 means that no link was passed. The sections build() lays out each have a link before their
  // 0, so there the result is a real position.
  last_link = 0;
  for (;;) {
    const std::int32_t e = chain.at(pos);
    if (e < 0) {
      last_link = pos;
      pos = -static_cast<std::int64_t>(e);
    } else if (e == 0) {
      zero = pos;
      return;
    } else {
      pair(pos);
      pos += 2;
    }
  }
}

}  // namespace

NetworkBuilder::NetworkBuilder() { submodels_.push_back({"MAIN", 0}); }

void NetworkBuilder::main_model_name(const std::string& name) { submodels_.front().name = name; }

// The result counts from 1 with the main model as 1, so the first submodel added gets 2. Call
// order matters, because build() derives the subtrees from the sequence of levels.
int NetworkBuilder::submodel(const std::string& name, int level) {
  if (level < 1) throw std::invalid_argument("a submodel lies below the main model");
  submodels_.push_back({name, level});
  return static_cast<int>(submodels_.size());
}

NetworkNode& NetworkBuilder::node(At at, char status, double T, double C) {
  NetworkNode n;
  n.submodel = at.submodel;
  n.number = at.number;
  n.status = status;
  n.T = T;
  n.C = C;
  // nodes_ is a deque, so appending leaves the references returned earlier valid. A number used
  // twice is noticed only in build().
  nodes_.push_back(n);
  return nodes_.back();
}

// The handle is the position in conductors_, from 0, and differs from the global number, which
// stays 0 until build() assigns it.
int NetworkBuilder::conductor(Kind kind, At a, At b, double value, char activity, int owner) {
  conductors_.push_back({kind, a, b, value, activity, owner == 0 ? a.submodel : owner});
  return static_cast<int>(conductors_.size()) - 1;
}

void NetworkBuilder::tie(At master, const std::vector<At>& tied) { ties_.push_back({master, tied}); }

void NetworkBuilder::event_array(int type, const std::vector<double>& values) {
  event_arrays_.emplace_back(type, values);
}

int NetworkBuilder::position_of(At at) const {
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    if (nodes_[k].submodel == at.submodel && nodes_[k].number == at.number) return static_cast<int>(k);
  }
  throw std::invalid_argument("no node " + std::to_string(at.number) + " in submodel " + std::to_string(at.submodel));
}

// Before build() has filled index_of_node_ a known node throws std::out_of_range; an unknown one
// throws std::invalid_argument from position_of().
std::int32_t NetworkBuilder::index(At at) const { return index_of_node_.at(static_cast<std::size_t>(position_of(at))); }

std::int32_t NetworkBuilder::number(Kind kind, int handle) const {
  const Conductor& c = conductors_.at(static_cast<std::size_t>(handle));
  if (c.kind != kind) throw std::invalid_argument("conductor of another kind");
  return c.number;
}

void NetworkBuilder::build() {
  if (built_) throw std::logic_error("build() once");
  // Set before the work starts, so a build() that throws cannot be repeated on the same builder.
  built_ = true;
  const int M = static_cast<int>(submodels_.size());
  const std::int32_t N = static_cast<std::int32_t>(nodes_.size());

  // Internal indices: model by model in directory order, ascending user
  // numbers within a model.
  index_of_node_.assign(nodes_.size(), 0);
  // Models count from 1 and column M + 1 holds the total, hence M + 2 elements with element 0
  // unused.
  std::vector<std::int32_t> nodes_before(M + 2, 0);
  std::vector<int> node_at(N + 1, 0);  // internal index -> position in nodes_
  std::int32_t next = 0;
  for (int m = 1; m <= M; ++m) {
    nodes_before[m] = next;
    std::vector<int> own;
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      if (nodes_[k].submodel == m) own.push_back(static_cast<int>(k));
    }
    // Nodes 20 and 5 of model 1 and node 7 of model 2 get indices 2, 1 and 3, whatever order they
    // were added in. Sorting also puts equal numbers side by side for the check below.
    std::sort(own.begin(), own.end(), [&](int x, int y) { return nodes_[x].number < nodes_[y].number; });
    for (std::size_t k = 0; k < own.size(); ++k) {
      if (k > 0 && nodes_[own[k]].number == nodes_[own[k - 1]].number) {
        throw std::invalid_argument("node number used twice in one submodel");
      }
      index_of_node_[own[k]] = ++next;
      node_at[next] = own[k];
    }
  }
  nodes_before[M + 1] = next;

  // Conductor numbers: model by model, a model's own conductors first, then
  // its inter-model ones, each in the order given.
  std::array<std::vector<std::int32_t>, 4> before;  // [kind][model]
  std::array<std::int32_t, 4> total{};
  for (int kind = 1; kind <= 3; ++kind) {
    before[kind].assign(M + 2, 0);
    for (int m = 1; m <= M; ++m) {
      before[kind][m] = total[kind];
      // Pass 0 numbers conductors within one submodel, pass 1 those between two. If a model owns
      // an inter-model GL followed by two of its own, they get 3, 1 and 2.
      for (int pass = 0; pass < 2; ++pass) {
        for (Conductor& c : conductors_) {
          const bool inter = c.a.submodel != c.b.submodel;
          if (c.kind == kind && c.owner == m && inter == (pass == 1)) c.number = ++total[kind];
        }
      }
    }
    before[kind][M + 1] = total[kind];
  }

  // Chained list: node by node, sections GL, GR, GF, each its entries, a link
  // word pointing at the 0 after it, and the 0.
  Chain chain;
  std::vector<std::int32_t> heads(N, 0);
  for (std::int32_t i = 1; i <= N; ++i) {
    // The head is the position the next pushed word will take.
    heads[i - 1] = static_cast<std::int32_t>(chain.used() + 1);
    for (int kind = 1; kind <= 3; ++kind) {
      std::vector<Entry> entries;
      for (const Conductor& c : conductors_) {
        if (c.kind != kind) continue;
        const std::int32_t ia = index(c.a), ib = index(c.b);
        if (ia != i && ib != i) continue;
        const bool inter = c.a.submodel != c.b.submodel;
        // End 1 of an inter-model conductor: the lower (model, user number).
        const bool a_is_end1 =
            c.a.submodel < c.b.submodel || (c.a.submodel == c.b.submodel && c.a.number <= c.b.number);
        // A conductor with both ends on one node gives a single entry with a positive number, even
        // for GF.
        if (ia == ib) {
          entries.push_back({i, c.number, 2});
          continue;
        }
        const bool here_a = ia == i;
        const std::int32_t partner = here_a ? ib : ia;
        // For GF the sign tells the direction: negative in the list of the node the flow leaves,
        // positive in that of the node it enters. The sort below therefore compares absolute
        // values.
        const std::int32_t signed_number = (kind == GF && here_a) ? -c.number : c.number;
        const int group = !inter ? 2 : (here_a == a_is_end1 ? 0 : 1);
        entries.push_back({partner, signed_number, group});
      }
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.group != y.group) return x.group < y.group;
        return std::abs(x.number) < std::abs(y.number);
      });
      for (const Entry& e : entries) {
        chain.push(e.partner);
        chain.push(e.number);
      }
      // used() is read before the push, so the link takes position used() + 1 and names the 0 at
      // used() + 2. A first section with one entry fills 1 and 2, then holds -4 at 3 and 0 at 4.
      // Tying can later extend a section by overwriting this word, without moving any others.
      chain.push(static_cast<std::int32_t>(-(chain.used() + 2)));
      chain.push(0);
    }
  }

  // Node ties, group by group in data-base order: each section of the master
  // continues into the same section of each tied node and ends at the
  // master's 0; entries naming a tied node name the master.
  std::vector<char> status(N + 1, ' ');
  // Tying changes this copy, so the records in nodes_ keep the status the test gave them.
  for (std::int32_t i = 1; i <= N; ++i) status[i] = nodes_[node_at[i]].status;
  for (const Tie& t : ties_) {
    const std::int32_t master = index(t.master);
    std::array<std::int64_t, 4> zero{}, last{};
    std::int64_t start = heads[master - 1];
    for (int k = 1; k <= 3; ++k) {
      // Finds, for each of the master's sections, the 0 that stays its end and the link word where
      // the first tied node is hooked in.
      walk_section(chain, start, zero[k], last[k], [](std::int64_t) {});
      start = zero[k] + 1;
    }
    for (const At& at : t.tied) {
      const std::int32_t tied = index(at);
      status[tied] = 'C';
      std::int64_t section_start = heads[tied - 1];
      for (int k = 1; k <= 3; ++k) {
        // Take GL 1 from node 1 to 3, GL 2 from node 2 to 3, and 2 tied to 1. Node 1 has its link
        // at 3 and its 0 at 4, node 2 starts at 9 with its link at 11. Word 3 becomes -9 and word
        // 11 becomes -4, so node 1 now reads 3, 1, 3, 2 and then its own 0.
        chain.at(last[k]) = static_cast<std::int32_t>(-section_start);
        std::int64_t z = 0, l = 0;
        std::vector<std::int64_t> pairs;
        // This walk has to come before the tied section's last link is redirected below;
        // afterwards it would end at the master's 0, and z would no longer lead to the tied node's
        // next section.
        walk_section(chain, section_start, z, l, [&](std::int64_t pos) { pairs.push_back(pos); });
        // A partner that was tied earlier is already named by its master here, and that master's
        // extended section contains the partner's entries, so the search still finds them.
        for (std::int64_t pos : pairs) rename_partner(chain, heads, chain.at(pos), tied, master, k);
        // The next tied node of the group is hooked in behind this one.
        last[k] = l;
        chain.at(last[k]) = static_cast<std::int32_t>(-zero[k]);
        section_start = z + 1;
      }
    }
  }

  // Node-copy list: its length, the number of groups, then the groups in the
  // reverse of their data-base order.
  std::vector<std::int32_t> copy_list{0, static_cast<std::int32_t>(ties_.size())};
  for (auto g = ties_.rbegin(); g != ties_.rend(); ++g) {
    copy_list.push_back(index(g->master));
    copy_list.push_back(static_cast<std::int32_t>(g->tied.size()));
    for (const At& at : g->tied) copy_list.push_back(index(at));
  }
  // The length includes this word itself. One group with master 1 and tied node 2 gives 5, 1, 1,
  // 1, 2; without ties the list is 2, 0.
  copy_list[0] = static_cast<std::int32_t>(copy_list.size());
  const std::int64_t used = chain.used();
  const std::int64_t len_old = used + spare_pcs_words_ + static_cast<std::int64_t>(copy_list.size());

  // Sizes and allocation.
  std::int64_t real_values = 0;
  for (const auto& a : event_arrays_) real_values += static_cast<std::int64_t>(a.second.size());
  FLAGS.NumThermalNodes = N;
  FLAGS.NumLinearConds = total[GL];
  FLAGS.NumRadiativeConds = total[GR];
  FLAGS.NumFluidicConds = total[GF];
  FLAGS.NumSubmodels = M;
  FLAGS.LenPcsThermalOld = static_cast<std::int32_t>(len_old);
  FLAGS.LenNodeCopyList = static_cast<std::int32_t>(copy_list.size());
  FLAGS.LenDynamicCore = dynamic_core_;
  FLAGS.NextFreeRealCore = 1;
  FLAGS.NextFreeIntegerCore = 1;
  FLAGS.NumAllArrays = static_cast<std::int32_t>(event_arrays_.size());
  FLAGS.LenArrayInfoList = static_cast<std::int32_t>(5 * event_arrays_.size());
  FLAGS.NumRealArrayElements = static_cast<std::int32_t>(real_values);
  GarSizes s;
  s.LenArrayInfoList = FLAGS.LenArrayInfoList;
  s.LenDynamicCore = dynamic_core_;
  s.ModelDirectoryRows = 18;
  // The call takes no arguments and can draw only on global state, so keep it after the FLAGS
  // assignments.
  s.LenPcsThermal = gfl_getlenpcsthermal();
  s.LenPcsThermalOld = len_old;
  s.NumAllArrays = FLAGS.NumAllArrays;
  s.NumFluidicConds = total[GF];
  s.NumLinearConds = total[GL];
  s.NumRadiativeConds = total[GR];
  s.NumRealArrayElements = real_values;
  s.NumSubmodels = M;
  s.NumThermalNodes = N;
  gar_allocate(s);

  // Model directory and names.
  for (int m = 1; m <= M + 1; ++m) {
    // Column M + 1 gets only the running counts, which are the totals there; it has no level,
    // subtree or name.
    if (m <= M) {
      gar_modeldirectory(1, m) = submodels_[m - 1].level;
      int size = 1;
      while (m - 1 + size < M && submodels_[m - 1 + size].level > submodels_[m - 1].level) ++size;
      gar_modeldirectory(2, m) = size;
      gar_modelnames(m) = submodels_[m - 1].name;
      gar_submodelnames(m) = submodels_[m - 1].name;
      gar_modelstatuses(m) = "A";
    }
    gar_modeldirectory(3, m) = nodes_before[m];
    gar_modeldirectory(4, m) = before[GL][m];
    gar_modeldirectory(5, m) = before[GF][m];
    // GF goes to row 5 and GR to row 6, the reverse of their order in Kind.
    gar_modeldirectory(6, m) = before[GR][m];
  }

  // Nodes and conductors.
  for (std::int32_t i = 1; i <= N; ++i) {
    const NetworkNode& n = nodes_[node_at[i]];
    gar_thermalnodenums(i) = n.number;
    // Taken from the local copy, so tied nodes show 'C'.
    gar_thermalnodestatuses(i) = std::string(1, status[i]);
    gar_thermalnodetemps(i) = n.T;
    gar_thermalnodecapacitances(i) = n.C;
    gar_thermalnodeheatsourcessolar(i) = n.QS;
    gar_thermalnodeheatsourcesalbedo(i) = n.QA;
    gar_thermalnodeheatsourcesplanet(i) = n.QE;
    gar_thermalnodeheatsourcesinternal(i) = n.QI;
    gar_thermalnodeheatsourcesother(i) = n.QR;
    gar_thermalnodelabels(i) = n.label;
  }
  for (const Conductor& c : conductors_) {
    const std::string letter(1, c.activity);
    if (c.kind == GL) {
      gar_linearconds(c.number) = c.value;
      gar_linearcondacts(c.number) = letter;
    } else if (c.kind == GR) {
      gar_radiativeconds(c.number) = c.value;
      gar_radiativecondacts(c.number) = letter;
    } else {
      gar_fluidicconds(c.number) = c.value;
      gar_fluidiccondacts(c.number) = letter;
    }
  }

  // Chained list, heads and the node-copy list at the tail.
  for (std::int64_t p = 1; p <= used; ++p) gar_pcsthermalold(p) = chain.at(p);
  for (std::size_t k = 0; k < copy_list.size(); ++k) {
    // The list ends exactly at len_old. With 24 used words, 10 spare and a list of 5, len_old is
    // 39 and the list starts at 35; the spare words 25 to 34 are not written here.
    gar_pcsthermalold(len_old - static_cast<std::int64_t>(copy_list.size()) + 1 + static_cast<std::int64_t>(k)) =
        copy_list[k];
  }
  for (std::int32_t i = 1; i <= N; ++i) gar_pcsptrsthermalold(i) = heads[i - 1];

  // Compact list and head table, from the chained list, skipping tied nodes.
  std::int64_t write = 1;
  for (std::int32_t j = 1; j <= N; ++j) {
    // The conductors of a tied node are reached through its master's sections, so listing them
    // here too would count them twice. Its columns in the head table are not written.
    if (status[j] == 'C') continue;
    std::int64_t start = heads[j - 1];
    for (int k = 1; k <= 3; ++k) {
      // Section k uses row 2k - 1 for its start and row 2k for its number of pairs, so GR has rows
      // 3 and 4. An empty section still gets a start, with count 0.
      gar_pcsptrsthermal(2 * k - 1, j) = static_cast<std::int32_t>(write);
      std::int64_t zero = 0, last = 0, count = 0;
      walk_section(chain, start, zero, last, [&](std::int64_t pos) {
        gar_pcsthermal(write) = chain.at(pos);
        gar_pcsthermal(write + 1) = chain.at(pos + 1);
        write += 2;
        ++count;
      });
      gar_pcsptrsthermal(2 * k, j) = static_cast<std::int32_t>(count);
      // The walk ends at this node's own 0 even after passing through tied nodes, so the next word
      // begins its own next section.
      start = zero + 1;
    }
  }

  // Time-event arrays: descriptor (type, size, value offset, 1 dimension, extent).
  std::int32_t value_offset = 1;
  for (std::size_t a = 0; a < event_arrays_.size(); ++a) {
    const auto& [type, values] = event_arrays_[a];
    // Descriptors are 5 words each: the first array's starts at 1, the second's at 6.
    const std::int32_t p = static_cast<std::int32_t>(5 * a + 1);
    const auto n = static_cast<std::int32_t>(values.size());
    gar_arrayinfopointers(static_cast<std::int64_t>(a + 1)) = p;
    gar_arrayinfolist(p) = type;
    gar_arrayinfolist(p + 1) = n;
    gar_arrayinfolist(p + 2) = value_offset;
    gar_arrayinfolist(p + 3) = 1;
    gar_arrayinfolist(p + 4) = n;
    for (std::int32_t k = 0; k < n; ++k) gar_arrayvaluesreal(value_offset + k) = values[static_cast<std::size_t>(k)];
    // Values lie end to end, so arrays of 3 and 2 values get offsets 1 and 4. An empty array
    // leaves the offset unchanged.
    value_offset += n;
  }
}

}  // namespace tna::testing
