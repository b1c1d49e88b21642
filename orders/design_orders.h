// The bridge between designs' default orders (plain records the design library can keep) and the descriptors of
// the order library, which parse, print and make orders.
#pragma once
#include "design/hull_draft.h"
#include "orders/order_descriptor.h"

// The descriptor a design's record describes; a record that kept only its text form (older files) is parsed.
OrderDescriptor descriptorOf(const DesignOrder& record);
// The record of a descriptor: a common string keeps its text, which the descriptor interns again.
DesignOrder designOrderOf(const OrderDescriptor& descriptor);
