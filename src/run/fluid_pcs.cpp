// Fluid network lists: the loaders of a block's fluid lists into the global
// fluid-node and mass-flow-link arrays; the fluid connection list built per
// model (links, GL, GR, GF sections) and renumbered into gar_pcsfluid; and the
// submodel of each fluid node.
#include "run/fluid_pcs.h"

#include <string>

#include "platform/edit.h"
#include "run/flow_links.h"
#include "run/list_loading.h"
#include "run/mdb_reader.h"
#include "run/pcs_common.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {

using pcs::ListWriter;
using pcs::position_of;
using pcs::sign_of;

namespace {

// Row 2 of the directory is 0 for a list the block does not have.
bool present(const Array2<std::int32_t>& directory, std::int32_t list) { return directory(2, list) != 0; }

// The capacity of a global array: the model size, never more than it holds.
template <class A>
std::int64_t capacity_of(const A& array, std::int64_t size) {
  return size < array.size() ? size : array.size();
}

// Reads one list of a group bound by its leading list's count: status 1 when
// its count differs.
template <class T>
void read_bound(std::int32_t list, std::int64_t offset, Array1<T>& target, std::int64_t capacity,
                std::int64_t expected, std::int32_t unit, std::int32_t& status) {
  // Returning on an earlier failure lets callers chain these reads and test status once at the
  // end.
  if (status != 0) return;
  std::int64_t count = 0;
  // The element type of the target picks the reader: real, integer, or text for what remains.
  if constexpr (std::is_same_v<T, double>) {
    SCOMDD(offset, capacity, list, unit, target.all(), count, status);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    SCOMII(offset, capacity, list, unit, target.all(), count, status);
  } else {
    SCOMZZ(offset, capacity, list, unit, target.all(), count, status);
  }
  // The arrays of a group share one index, so a list that is shorter or longer than its leading
  // list would give values to the wrong elements or leave some without.
  if (status == 0 && count != expected) status = 1;
}

}  // namespace

void LOADEF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  const std::int32_t F0 = moddir(16, m);
  if (!present(directory, 201)) {
    // A model without fluid nodes still passes the total on, since the next model starts from it.
    moddir(16, m + 1) = F0;
    return;
  }
  const std::int64_t cap = capacity_of(gar_fluidnodenums, FLAGS.NumFluidNodes);
  std::int64_t e = 0;
  SCOMII(F0, cap, 201, unit, gar_fluidnodenums.all(), e, status);
  if (status != 0) return;
  // The node numbers are searched by bisection: they must rise strictly.
  if (!rises_strictly(gar_fluidnodenums, F0, e)) {
    status = 1;
    return;
  }
  // The order of this table is the file's list order: the loop numbers the lists from 202 on, so
  // the 14 arrays take 202..215. Moving or inserting an array shifts the list numbers of those
  // behind it.
  Array1<double>* reals[] = {&gar_fluidnodeheattransferareas, &gar_fluidnodehydraulicdiameters,
                             &gar_fluidnodelengths, &gar_fluidnodepressures, &gar_fluidnodespecenthalpies,
                             &gar_fluidnodetemps, &gar_fluidnodewallroughnesses, &gar_fluidnodeheatsources,
                             &gar_fluidnodemassflowsources, &gar_fluidnodemasssourcespecenthalpies,
                             &gar_fluidnodemasssourcetemps, &gar_fluidnodecoordsx, &gar_fluidnodecoordsy,
                             &gar_fluidnodecoordsz};
  std::int32_t list = 202;
  for (Array1<double>* a : reals) read_bound(list++, F0, *a, capacity_of(*a, cap), e, unit, status);
  read_bound(216, F0, gar_fluidnodefluidtypes, capacity_of(gar_fluidnodefluidtypes, cap), e, unit, status);
  read_bound(217, F0, gar_fluidnodelabels, capacity_of(gar_fluidnodelabels, cap), e, unit, status);
  read_bound(218, F0, gar_fluidnodestatuses, capacity_of(gar_fluidnodestatuses, cap), e, unit, status);
  // The total advances only when each list of the group has been read with the same count.
  if (status == 0) moddir(16, m + 1) = F0 + static_cast<std::int32_t>(e);
}

// Row 17 of moddir counts links, while list 219 holds two node numbers per link. With M0 = 4 and 6
// words read, the pairs fill words 9..14 and the total for m + 1 becomes 7. The ends stay user
// node numbers until LOADUP turns them into fluid indices.
void LOADFF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  const std::int32_t M0 = moddir(17, m);
  if (!present(directory, 219)) {
    moddir(17, m + 1) = M0;
    return;
  }
  const std::int64_t links = FLAGS.NumMassFlowLinks;
  std::int64_t c = 0;
  SCOMII(2 * static_cast<std::int64_t>(M0), capacity_of(gar_massflowlinkcondnodepairs, 2 * links), 219, unit,
         gar_massflowlinkcondnodepairs.all(), c, status);
  moddir(17, m + 1) = M0 + static_cast<std::int32_t>(c / 2);
  if (status != 0) return;
  // An odd count would leave a link with only one end.
  if (c % 2 != 0) {
    status = 1;
    return;
  }
  read_bound(220, M0, gar_massflowlinkflowrates, capacity_of(gar_massflowlinkflowrates, links), c / 2, unit, status);
  if (status == 0) SCOMSK(directory, 221, 221, unit, status);
  // Lists 222 and 223 are optional; when one is absent, its array is left as it was for these
  // links.
  if (present(directory, 222))
    read_bound(222, M0, gar_massflowlinkfittinglosses, capacity_of(gar_massflowlinkfittinglosses, links), c / 2,
               unit, status);
  if (present(directory, 223))
    read_bound(223, M0, gar_massflowlinkstatuses, capacity_of(gar_massflowlinkstatuses, links), c / 2, unit,
               status);
}

// Reads the inter-model links of model m. It needs the link total set by LOADFF and leaves it
// unchanged; LOADUP adds the new links to it after turning the entries into records.
void LOADGF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            Slice1<std::int32_t> core, std::int64_t& words, std::int32_t& status) {
  status = 0;
  words = 0;
  if (!present(directory, 224)) return;
  // List 224 goes to the free end of the mass-flow link area; its records must
  // end before the block builder's scratch at core word 11.
  const std::int64_t free = static_cast<std::int64_t>(core(9)) + core(10);
  const std::int64_t scratch = core(11);
  // Words 9 to 11 of the core are themselves pointers, so an area whose free end lies below word
  // 12 would overwrite them.
  if (free < 12 || scratch > core.size() || free > scratch) {
    status = 1;
    return;
  }
  const std::int64_t links = FLAGS.NumMassFlowLinks;
  std::int64_t cap = 5 * links + 1;
  // The read may not run into the scratch, even when the model size would allow more links.
  if (cap > scratch - free) cap = scratch - free;
  SCOMII(0, cap, 224, unit, core.slice(free, scratch - free), words, status);
  if (status != 0) return;
  const std::int64_t n = words / 4;
  // Each four-word entry later grows to a five-word record in place, so the room is checked for 5
  // n words. With free = 12 and scratch = 40, 5 links end at word 36 and fit; 6 would end at 41
  // and are refused, although their 24 words were read.
  if (words % 4 != 0 || free + 5 * n - 1 >= scratch) {
    status = 1;
    return;
  }
  // The values of these links follow the model's own links, one per link.
  const std::int32_t M1 = moddir(17, m + 1);
  if (present(directory, 225))
    read_bound(225, M1, gar_massflowlinkflowrates, capacity_of(gar_massflowlinkflowrates, links), n, unit, status);
  if (status == 0) SCOMSK(directory, 226, 226, unit, status);
  if (present(directory, 227))
    read_bound(227, M1, gar_massflowlinkfittinglosses, capacity_of(gar_massflowlinkfittinglosses, links), n, unit,
               status);
  if (present(directory, 228))
    read_bound(228, M1, gar_massflowlinkstatuses, capacity_of(gar_massflowlinkstatuses, links), n, unit, status);
}

// Must follow LOADEF for the same model, since the expected count e is the difference of the two
// totals in row 16.
void LOADFN(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  const std::int32_t F0 = moddir(16, m);
  const std::int64_t e = moddir(16, m + 1) - F0;
  if (e > 0) {
    const std::int64_t cap = FLAGS.NumFluidNodes;
    read_bound(231, F0, gar_fluidnodevapourqualities, capacity_of(gar_fluidnodevapourqualities, cap), e, unit,
               status);
    read_bound(232, F0, gar_fluidnodeflowregimes, capacity_of(gar_fluidnodeflowregimes, cap), e, unit, status);
    // As in LOADEF, the position in the table gives the list number: 233..238 for these six
    // arrays.
    Array1<double>* reals[] = {&gar_fluidnodeflowareas,
                               &gar_fluidnodevolumes,
                               &gar_fluidnoderelhumidities,
                               &gar_fluidnodemasssourcespechumidities,
                               &gar_fluidnodecompliances,
                               &gar_fluidnodevolumechangerates};
    std::int32_t list = 233;
    for (Array1<double>* a : reals) read_bound(list++, F0, *a, capacity_of(*a, cap), e, unit, status);
    read_bound(239, F0, gar_fluidnodestatedescriptors, capacity_of(gar_fluidnodestatedescriptors, cap), e, unit,
               status);
  }
  // Outside the test on e, so these lists are handled for a model without fluid nodes too.
  if (status == 0) SCOMSK(directory, 240, 244, unit, status);
}

namespace {

// What the section builders read for one model. The slices look into the global arrays; the three
// conductor kinds stand in the order GL, GR, GF, and counts holds pairs, not words.
struct FluidSegmentInput {
  std::int32_t nf = 0, nt = 0, links = 0;
  Slice1<std::int32_t> fluid_numbers, thermal_numbers, link_pairs;
  Slice1<std::int32_t> pairs[3];
  std::int32_t counts[3] = {0, 0, 0};
};

// The mass-flow section of the fluid node with user number key (SPCS4).
void SPCS4(const FluidSegmentInput& in, std::int32_t key, std::int32_t& j, ListWriter& out, std::int32_t& status) {
  // The running index j is the next link not yet taken at its first node. With links (10, 20),
  // (10, 30), (20, 30), node 10 takes links 1 and 2 and leaves j at 3; node 20 finds link 1 by its
  // second node and link 3 at j. A link between two nodes so gets an entry in the section of each.
  LoopGuard guard("SPCS4 ");
  for (std::int32_t v = 1; v <= in.links; ++v) {
    guard.tick();
    const std::int32_t first = in.link_pairs(2 * v - 1), second = in.link_pairs(2 * v);
    bool found = false;
    std::int32_t partner = 0;
    if (v == j && first == key) {
      found = true;
      partner = second;
      ++j;
    } else if (second == key) {
      found = true;
      partner = first;
    }
    if (!found) continue;
    const std::int32_t q = position_of(in.fluid_numbers, in.nf, partner);
    if (q == 0) {
      // Each partner not found adds 5. The node loop in SFPCS goes on while status is at most 10,
      // so a third miss ends it; the first already makes the build fail.
      status += 5;
    } else {
      // Both numbers count within the model; SFLPCS adds what stands before it.
      out.entry(q, v);
    }
  }
}

// A GL, GR or GF section of the fluid node with user number key; partners
// among the model's thermal nodes (SPCS1). remaining: the kind's
// fluid-connected conductors not yet found.
void SPCS1(const FluidSegmentInput& in, int kind, std::int32_t sign, std::int32_t key, std::int32_t& j,
           std::int32_t& remaining, ListWriter& out, std::int32_t& status) {
  // Here j is only a shortcut: conductors before it were matched at their first node already, so
  // only their second is tested. A conductor from j on is tested at both ends, so unlike the links
  // these need no order.
  const Slice1<std::int32_t> pairs = in.pairs[kind];
  LoopGuard guard("SPCS1 ");
  for (std::int32_t c = 1; c <= in.counts[kind] && remaining > 0 && status <= 10; ++c) {
    guard.tick();
    const std::int32_t first = pairs(2 * c - 1), second = pairs(2 * c);
    bool found = true;
    std::int32_t partner = 0;
    if (c < j) {
      found = std::abs(second) == key;
      partner = first;
    } else if (std::abs(first) == key) {
      // For GF the sign is -1, so the partner seen from the first node is negated and the entry
      // carries the direction. Pair (7, 3) as conductor 4 gives fluid node 7 the value -4; pair
      // (3, 7) gives it 4. For GL and GR both give 4.
      partner = sign * second;
      if (c == j) ++j;
    } else {
      found = std::abs(second) == key;
      partner = first;
    }
    if (!found) continue;
    const std::int32_t q = position_of(in.thermal_numbers, in.nt, partner);
    if (q == 0) {
      status += 5;
    } else {
      out.entry(q, c * sign_of(partner));
      // Counted down per entry written, so that the scan ends, for this node and those after it,
      // once the last fluid-connected conductor has been found.
      --remaining;
    }
  }
}

// The running index of the mass-flow sections finds a link at its first node
// only while the model's links come ordered by their first node (in the order
// of its fluid nodes); a link out of that order would be left out of its first
// node's section without a trace, so the model is refused. Returns the
// message parts after the Problem, empty when the links are in order.
std::string link_order_break_text(const FluidSegmentInput& in) {
  // Compares positions, not node numbers. With nodes 10, 20, 30 and links whose first nodes are
  // 10, 30, 20, the positions are 1, 3, 2, and link 3 is named as coming after link 2. Equal
  // positions pass, as a node may begin several links.
  std::int32_t previous = 0, previous_link = 0;
  auto link_text = [&](std::int32_t v) {
    return "link " + std::to_string(v) + " (nodes " + std::to_string(in.link_pairs(2 * v - 1)) + ", " +
           std::to_string(in.link_pairs(2 * v)) + ")";
  };
  for (std::int32_t v = 1; v <= in.links; ++v) {
    const std::int32_t first = position_of(in.fluid_numbers, in.nf, in.link_pairs(2 * v - 1));
    if (first == 0) continue;  // an end outside the model fails as a partner not found
    if (first < previous) {
      return "Mass-flow links out of order@Mass-flow " + link_text(v) + " comes after " + link_text(previous_link) +
             "@The mass-flow links of a model must be ordered by their first node (in the order of the model's "
             "fluid nodes)";
    }
    previous = first;
    previous_link = v;
  }
  return {};
}

// Writes four sections for each fluid node: mass-flow links, GL, GR and GF. The running indices
// j_links and j live across the whole node loop, so the nodes must be taken in their stored order.
void SFPCS(const FluidSegmentInput& in, const std::int32_t z[3], Slice1<std::int32_t> seg,
           Slice1<std::int32_t> heads, std::int64_t& w, std::int32_t& status) {
  status = 0;
  ListWriter out(seg, 0, seg.size());
  std::int32_t remaining[3] = {z[0], z[1], z[2]};
  std::int32_t j_links = 1, j[3] = {1, 1, 1};
  LoopGuard guard("SFPCS ");
  for (std::int32_t i = 1; i <= in.nf && status <= 10; ++i) {
    guard.tick();
    const std::int32_t key = in.fluid_numbers(i);
    // Heads count from the start of this segment, not of the global list, so they stay valid when
    // the segment is moved before SFLPCS reads it.
    heads(i) = static_cast<std::int32_t>(out.used() + 1);
    if (in.links > 0) SPCS4(in, key, j_links, out, status);
    out.section_end();
    for (int s = 0; s < 3; ++s) {
      if (z[s] > 0) SPCS1(in, s, s == 2 ? -1 : 1, key, j[s], remaining[s], out, status);
      // Written also when the model has no such conductors, because SFLPCS reads exactly three
      // sections after the links.
      out.put(0);
    }
    if (out.failed()) {
      status = 1;
      break;
    }
  }
  w = out.used();
}

}  // namespace

// Has to run before LOADUP for the same model: the link ends are compared with user node numbers
// here, and LOADUP replaces them by fluid indices and extends the link range with inter-model
// links.
void SFPCSA(std::int64_t gl_words, std::int64_t gr_words, std::int64_t gf_words, const Array2<std::int32_t>& moddir,
            std::int32_t m, std::int64_t& used, std::int32_t z_gl, std::int32_t z_gr, std::int32_t z_gf,
            std::int64_t& segment_length, std::int32_t& built_fluid, std::int32_t& built_heads,
            std::int32_t& status) {
  status = 0;
  segment_length = 0;
  built_fluid = built_heads = 0;
  const auto thermal = pcs::range_of(moddir, 3, m);
  const auto fluid = pcs::range_of(moddir, 16, m);
  const auto links = pcs::range_of(moddir, 17, m);
  // With neither links nor fluid-connected conductors no segment is built. The built flags stay 0,
  // and SFLPCS then writes empty sections without reading a segment.
  if (links.count == 0 && static_cast<std::int64_t>(z_gl) + z_gr + z_gf <= 0) return;
  auto fail = [&](const std::string& more = {}) {
    if (status == 0) status = 1;
    std::string message = "Failed to create FPCS for model " + edit_I(m, 3);
    if (!more.empty()) {
      message += '@';
      message += more;
    }
    SETERX(message, 4, 2, "SFPCSA");
  };
  const std::int64_t length = FLAGS.LenPcsFluid < gar_pcsfluid.size() ? FLAGS.LenPcsFluid : gar_pcsfluid.size();
  // Checks each range before a slice is cut from it, including the heads, which share the index of
  // the fluid nodes.
  const bool sane = thermal.before >= 0 && thermal.count >= 0 &&
                    thermal.before + thermal.count <= gar_thermalnodenums.size() && fluid.before >= 0 &&
                    fluid.count >= 0 && fluid.before + fluid.count <= gar_fluidnodenums.size() &&
                    fluid.before + fluid.count <= gar_pcsptrsfluid.size() && links.before >= 0 && links.count >= 0 &&
                    2 * (static_cast<std::int64_t>(links.before) + links.count) <=
                        gar_massflowlinkcondnodepairs.size() &&
                    gl_words >= 0 && gr_words >= 0 && gf_words >= 0 && gl_words <= gar_linearcondnodepairs.size() &&
                    gr_words <= gar_radiativecondnodepairs.size() && gf_words <= gar_fluidiccondnodepairs.size() &&
                    used >= 0 && used <= length;
  if (!sane) return fail();
  FluidSegmentInput in;
  in.nf = fluid.count;
  in.nt = thermal.count;
  in.links = links.count;
  in.fluid_numbers = gar_fluidnodenums.slice(fluid.before + 1, in.nf);
  in.thermal_numbers = gar_thermalnodenums.slice(thermal.before + 1, in.nt);
  in.link_pairs = gar_massflowlinkcondnodepairs.slice(2 * static_cast<std::int64_t>(links.before) + 1,
                                                      2 * static_cast<std::int64_t>(links.count));
  const std::int64_t words[3] = {gl_words, gr_words, gf_words};
  Array1<std::int32_t>* pairs[3] = {&gar_linearcondnodepairs, &gar_radiativecondnodepairs,
                                    &gar_fluidiccondnodepairs};
  for (int s = 0; s < 3; ++s) {
    in.counts[s] = static_cast<std::int32_t>(words[s] / 2);
    // Conductor pairs are taken from the start of their arrays, unlike the links, which start
    // after those of earlier models. The arrays must hold model m's pairs there at this call.
    in.pairs[s] = pairs[s]->slice(1, 2 * static_cast<std::int64_t>(in.counts[s]));
  }
  if (const std::string order = link_order_break_text(in); !order.empty()) return fail(order);
  const std::int32_t z[3] = {z_gl, z_gr, z_gf};
  std::int64_t w = 0;
  SFPCS(in, z, gar_pcsfluid.slice(used + 1, length - used), gar_pcsptrsfluid.slice(fluid.before + 1, in.nf), w,
        status);
  if (status != 0) return fail();
  segment_length = w;
  if (w > 0) built_fluid = built_heads = 1;
  // Only a finished segment counts as used; after a failure the next one would start at the same
  // place.
  used += w;
}

// Reads the segment from the end of the global list and writes the renumbered entries further
// forward, behind used. Indices that count within the model become global ones on the way.
void SFLPCS(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t built, Slice1<std::int32_t> seg,
            std::int64_t& used, Slice1<std::int32_t> core, std::int32_t& status) {
  status = 0;
  const auto fluid = pcs::range_of(moddir, 16, m);
  const std::int32_t T0 = moddir(3, m);
  // In section order: links, GL, GR, GF. Row 6 therefore stands before row 5.
  const std::int32_t offsets[4] = {moddir(17, m), moddir(4, m), moddir(6, m), moddir(5, m)};
  const std::int64_t length = FLAGS.LenPcsFluid < gar_pcsfluid.size() ? FLAGS.LenPcsFluid : gar_pcsfluid.size();
  const std::int64_t seg_start = length - seg.size() + 1;
  // Output may reach only up to the segment's unread part. With length 100 and a segment of 30
  // words, seg_start is 71 and the first limit 70; without a segment the whole list is free.
  ListWriter out(gar_pcsfluid.all(), used, built ? seg_start - 1 : length);
  LoopGuard guard("SFLPCS");
  std::int64_t r = 1;
  // Reads the next entry of the moved segment, following link words; false
  // at the section's 0 (or with no segment).
  auto next_entry = [&](std::int32_t& l, std::int32_t& v) {
    for (;;) {
      guard.tick();
      if (!built) return false;
      if (r < 1 || r > seg.size()) {
        status = 1;
        return false;
      }
      const std::int32_t word = seg(r);
      // A negative word is a jump to its absolute value, a position within the segment.
      if (word < 0) {
        r = -static_cast<std::int64_t>(word);
        continue;
      }
      if (word == 0 || r + 1 > seg.size()) {
        if (word != 0) status = 1;
        ++r;
        out.set_limit(seg_start + r - 2);
        return false;
      }
      l = word;
      v = seg(r + 1);
      r += 2;
      // Words already read may be overwritten. After the first entry r is 3, so with seg_start =
      // 71 the limit rises to 72, the last word read.
      out.set_limit(seg_start + r - 2);
      return true;
    }
  };
  for (std::int32_t i = 1; i <= fluid.count && status == 0; ++i) {
    std::int32_t& head = gar_pcsptrsfluid(fluid.before + i);
    // The old head must be read before the next line replaces it with the node's place in the
    // global list.
    if (built) r = head;
    head = static_cast<std::int32_t>(out.used() + 1);
    std::int32_t l = 0, v = 0;
    while (next_entry(l, v)) out.entry(fluid.before + l, pcs::shifted(v, offsets[0]));
    if (status != 0) break;
    // Inter-model entries belong to the same mass-flow section, so they are added after the
    // model's own links and before the section is ended. The slice starts at word 1 because SADFLN
    // keeps placeholder positions in its records until a later node, perhaps of another model,
    // fills them.
    if (core.size() >= 10 && core(10) > 0) {
      std::int64_t u = out.used();
      SADFLN(fluid.before + i, core, gar_massflowlinkcondnodepairs.all(), gar_pcsfluid.slice(1, out.limit()), u,
             status);
      out.set_used(u);
      if (status != 0) break;
    }
    out.section_end();
    for (int s = 1; s <= 3 && status == 0; ++s) {
      while (next_entry(l, v)) out.entry(T0 + l, pcs::shifted(v, offsets[s]));
      out.put(0);
    }
    if (out.failed()) status = 1;
  }
  used = out.used();
}

// Walks nodes and models together, relying on the totals in row 16 not falling. With totals 0, 3,
// 3, 5, nodes 1..3 get model 1 and nodes 4 and 5 model 3; model 2 has none and is passed over.
void SETFNM(const Array2<std::int32_t>& moddir, std::int32_t NumSubmodels, std::int32_t NumFluidNodes) {
  std::int32_t m = 1;
  for (std::int32_t f = 1; f <= NumFluidNodes; ++f) {
    while (m < NumSubmodels && moddir(16, m + 1) < f) ++m;
    gar_fluidnodemodelnums(f) = m;
  }
}

}  // namespace tna
