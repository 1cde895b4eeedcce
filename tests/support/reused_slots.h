// Objects of a test's class made in a fixed set of slots, the slot freed last given to the next object
// made. A plain allocator often gives a freed address to the next object of its size; AddressSanitizer,
// the build the tests run in, never does. A test that something gone is not taken for a newer object at
// its address makes that reuse certain with this, and checks that it came about.
#pragma once

#include <cstddef>
#include <new>

// A freed slot is poisoned, so that a read of the object that was there still fails under the sanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define FERROWYN_POISON_SLOTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERROWYN_POISON_SLOTS 1
#endif
#endif
#ifdef FERROWYN_POISON_SLOTS
#include <sanitizer/asan_interface.h>
#endif

namespace test_support {

// A Base made with new in one of `slots` slots while one is free, else as any object is.
template <typename Base, std::size_t slots = 1>
class In_Reused_Slots : public Base {
public:
	using Base::Base;

	static void *operator new(std::size_t size)
	{
		static_assert(sizeof(In_Reused_Slots) == sizeof(Base), "a slot holds a Base");
		Store &store = the_store();
		if (size != sizeof(In_Reused_Slots) || store.free_count == 0)
			return ::operator new(size);
		void *slot = store.slot[store.free[--store.free_count]].bytes;
#ifdef FERROWYN_POISON_SLOTS
		ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(In_Reused_Slots));
#endif
		return slot;
	}

	static void operator delete(void *object)
	{
		Store &store = the_store();
		for (std::size_t i = 0; i < slots; i++) {
			if (object == store.slot[i].bytes) {
#ifdef FERROWYN_POISON_SLOTS
				ASAN_POISON_MEMORY_REGION(object, sizeof(In_Reused_Slots));
#endif
				store.free[store.free_count++] = i;
				return;
			}
		}
		::operator delete(object);
	}

private:
	struct Slot {
		alignas(Base) unsigned char bytes[sizeof(Base)];
	};
	struct Store {
		Slot slot[slots];
		std::size_t free[slots]; // indices of the free slots, the one to give next last
		std::size_t free_count = slots;
		Store()
		{
			for (std::size_t i = 0; i < slots; i++)
				free[i] = slots - 1 - i;
		}
	};
	static Store &the_store()
	{
		static Store store;
		return store;
	}
};

} // namespace test_support
