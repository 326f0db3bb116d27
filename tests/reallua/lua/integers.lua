-- Lua 5.3 and 5.4: integer constants beside floats; every value fits in 4
-- bytes and is exact as a single, so LUA_32BITS builds store the same values.
local ints = { 0, -3, 65536, 16777216, 2147483647, -2147483647 - 1, 0x7fff }
local total = 0
for _, i in ipairs(ints) do
  total = total + i // 2
  print(i, math.type(i), i % 7, i >> 1 & 0xff)
end
print(total, 7 // 2, 7.0 // 2, 3 | 8, ~0, 1 << 20)
print(math.type(2^31), math.type(1 << 30), 10 / 4, 10 // 4)
