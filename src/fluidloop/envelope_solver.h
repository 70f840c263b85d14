// The fluid network's matrix rows and their envelope store: FPNTER numbers
// the fluid nodes as rows by a breadth-first walk over the mass-flow links,
// splits them into fluid blocks and builds the envelope index; FHSFCT and
// FHSSUB factorise (LU without pivoting) and solve in place; FHSKS1 is the
// solve of one coupled pass, which writes the solution back into a node
// array and leaves the store cleared for the next assembly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The seven columns of the envelope index, NF words each, indexed by row
// (row_node, column_top, row_end, diagonal, row_start), by fluid node
// (node_row) or by block (block_end). Element (r, j) of the matrix lies at
// store word diagonal(r) + j - r, for row_start(r) <= j <= row_end(r).
struct EnvelopeIndex {
  Slice1<std::int32_t> row_node, node_row, column_top, row_end, diagonal, row_start, block_end;
};

// Numbers the NF fluid nodes as rows and fills the index; NBLK := the number
// of fluid blocks, ENV := the number of store words. Fluid node 1 is row 1;
// the partners of a row are numbered in the order of its list; a new block
// starts with the lowest-numbered node not yet reached. NF 0 writes nothing
// and gives ENV 1, NBLK 1.
void FPNTER(Slice1<std::int32_t> fpcs, Slice1<std::int32_t> fheads, std::int32_t NF,
            Slice1<Text<1>> thermal_statuses, const EnvelopeIndex& index, std::int32_t& NBLK, std::int64_t& ENV);

// Factorises the store in place into a unit lower and an upper triangle.
// failing_row (0 on entry) becomes the row of the first pivot below 1.0E-37
// (single precision), where the factorisation stops.
void FHSFCT(const EnvelopeIndex& index, std::int32_t NF, Slice1<double> store, std::int32_t& failing_row);

// Solves with the factors in place on the right-hand side b (by rows).
// failing_row (0 on entry) becomes the last row whose diagonal is below
// 1.0E-37; b is then unchanged.
void FHSSUB(const EnvelopeIndex& index, std::int32_t NF, Slice1<double> store, Slice1<double> b,
            std::int32_t& failing_row);

// Factorises and solves, then replaces node_values (by fluid node) by the
// solution: largest_change := the signed change of largest magnitude (the
// first row wins a tie). On a zero pivot failing_node := the row's fluid node
// and routine := "FHSFCT" or "FHSSUB", and node_values keep their contents.
// The ENV store words are zero afterwards in every case.
void FHSKS1(Slice1<double> store, const EnvelopeIndex& index, std::int32_t NF, std::int64_t ENV, Slice1<double> b,
            Slice1<double> node_values, double& largest_change, std::int32_t& failing_node, std::string& routine);

}  // namespace tna
