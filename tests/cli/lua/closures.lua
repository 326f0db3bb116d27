-- Nested functions with upvalues, strings holding bytes 0 and 3, booleans and
-- nil: only the number constants may change when widened.
local function counter(start, step)
  local n = start
  return function()
    n = n + step
    return n
  end
end

local tick = counter(0.25, 0.5)
print(tick(), tick(), tick())

local bytes = "a\0b\3c\0\3"
print(#bytes, bytes:byte(1, -1))

local flags = { yes = true, no = false, none = nil, [3] = "three", [3.5] = "three and a half" }
print(flags.yes, flags.no, flags.none, flags[3], flags[3.5])

local function outer(x)
  local function middle(y)
    local function inner(z)
      return x * 0.125 + y * 8 + z - 3
    end
    return inner(2.75)
  end
  return middle(-1.5)
end
print(outer(64))
