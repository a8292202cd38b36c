#pragma once
// The records' globals as at program start: empty course and car tables,
// every course counted valid, no replay buffer.
void records_reset();
