// Test support: an in-memory thermal network. A test describes nodes (user
// numbers, statuses, T, C, the five heat loads), GL, GR and GF conductors with
// activity letters, node ties, submodels and time-event arrays; build() sets
// FLAGS, allocates the global model arrays and fills them, with the chained
// connection list (node-copy list at its tail), its heads, the compact list
// and its head table laid out as loading leaves them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tna::testing {

// A node named by its submodel (1 = main model) and user number.
struct At {
  At(std::int32_t number) : submodel(1), number(number) {}  // NOLINT: main-model nodes by number
  At(int submodel, std::int32_t number) : submodel(submodel), number(number) {}
  int submodel;
  std::int32_t number;
};

struct NetworkNode {
  int submodel = 1;
  std::int32_t number = 0;
  char status = 'D';
  double T = 0.0, C = 0.0;
  double QS = 0.0, QA = 0.0, QE = 0.0, QI = 0.0, QR = 0.0;
  std::string label;
};

class NetworkBuilder {
 public:
  enum Kind { GL = 1, GR = 2, GF = 3 };

  // The main model is submodel 1, level 0, named "MAIN" unless renamed.
  NetworkBuilder();
  void main_model_name(const std::string& name);
  // A submodel at the given level (1 or more), appended in depth-first order;
  // returns its number.
  int submodel(const std::string& name, int level);

  // A node; the returned record may be changed until build().
  NetworkNode& node(At at, char status = 'D', double T = 0.0, double C = 0.0);

  // A conductor from a to b (for GF: heat flows from a into b). owner is the
  // submodel whose block defines it (0: the submodel of a). Returns a handle
  // for number().
  int conductor(Kind kind, At a, At b, double value, char activity = 'A', int owner = 0);
  int gl(At a, At b, double value, char activity = 'A') { return conductor(GL, a, b, value, activity); }
  int gr(At a, At b, double value, char activity = 'A') { return conductor(GR, a, b, value, activity); }
  int gf(At from, At to, double value, char activity = 'A') { return conductor(GF, from, to, value, activity); }

  // A tie group in model data-base order: the tied nodes copy the master.
  void tie(At master, const std::vector<At>& tied);

  // A user array of type 5 (step events) or 6 (output and step events).
  void event_array(int type, const std::vector<double>& values);

  // Words of each dynamic core (next-free marks start at 1); spare words of
  // the chained list between its used part and the node-copy list.
  void dynamic_core(std::int32_t words) { dynamic_core_ = words; }
  void spare_pcs_words(std::int32_t words) { spare_pcs_words_ = words; }

  // Sets FLAGS, allocates and fills the global model arrays.
  void build();

  // After build(): a node's internal index and a conductor's global number.
  std::int32_t index(At at) const;
  std::int32_t number(Kind kind, int handle) const;

 private:
  struct Submodel {
    std::string name;
    int level;
  };
  struct Conductor {
    Kind kind;
    At a, b;
    double value;
    char activity;
    int owner;
    std::int32_t number = 0;
  };
  struct Tie {
    At master;
    std::vector<At> tied;
  };

  std::vector<Submodel> submodels_;
  std::deque<NetworkNode> nodes_;
  std::vector<Conductor> conductors_;
  std::vector<Tie> ties_;
  std::vector<std::pair<int, std::vector<double>>> event_arrays_;
  std::int32_t dynamic_core_ = 1000;
  std::int32_t spare_pcs_words_ = 0;
  std::vector<std::int32_t> index_of_node_;  // by position in nodes_
  bool built_ = false;

  int position_of(At at) const;
};

}  // namespace tna::testing
