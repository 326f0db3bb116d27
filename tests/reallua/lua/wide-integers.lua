-- Lua 5.3 and 5.4: integers beyond 4 bytes. The way back to a LUA_32BITS
-- layout must refuse this chunk, naming the constant.
local big = 4294967296 * 4 + 3
print(big, math.type(big), big % 1000)
