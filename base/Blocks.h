#pragma once
// A sequence kept in blocks of N items that never move: a large list grows
// without copying what it holds, and pointers to its items stay valid until
// the item is removed, at the cost of one allocation per N items (a plain
// std::deque's blocks hold a few hundred bytes, a handful of large items).

#include <boost/container/deque.hpp>
#include <boost/container/options.hpp>

#include <cstddef>

template <class T, std::size_t N>
using CBlocks = boost::container::deque<T, void, boost::container::deque_options_t<boost::container::block_size<N>>>;
